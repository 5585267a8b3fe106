#include "engine/engine_errors.h"
#include "net/net_audio_source.h"
#include "net/net_download_state.h"

// Downloads into track files are not built yet: a download locator and every download
// operation answer "not supported", and what the server sends for a download is dropped.

int CNetAudioSource::GetDownloadEntryCount() { return 0; }
int CNetAudioSource::GetDownloadEntryFormat(int, engine::CMediaFormat*) { return -16; }
int CNetAudioSource::StartDownload(int, const std::string&, int) { return engine::kErrNotSupported; }
int CNetAudioSource::StopDownload() { return engine::kErrNotSupported; }
int CNetAudioSource::GetDownloadProgress() { return 0; }
int CNetAudioSource::GetDownloadSpaceNeeded(int) { return 0; }
int CNetAudioSource::GetDownloadBytesWritten() { return 0; }
int CNetAudioSource::GetDownloadTotal() { return 0; }

int CNetAudioSource::OpenDownload(const char*, unsigned, const char*, unsigned, uint32_t, const char*, size_t, uint32_t,
                                  uint32_t, uint32_t, uint32_t, const char*, const char*, unsigned) {
  return engine::kErrNotSupported;
}

void CNetAudioSource::OnDownloadInfo(const uint8_t*, size_t) { SetWaitingForServer(0); }
void CNetAudioSource::OnDataChunk(const uint8_t*, size_t, uint32_t) { SetWaitingForServer(0); }
void CNetAudioSource::OnPositionedChunk(int, int, uint32_t, const uint8_t*, size_t) { SetWaitingForServer(0); }
void CNetAudioSource::FreeDownloadState() { m_download.reset(); }

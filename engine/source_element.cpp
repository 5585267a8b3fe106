/*
 * Base behaviour of a source element. It runs a small idle, prepared and running state machine in
 * which Start prepares first and SetStartPosition stops and then restores the earlier state. Every
 * track query also has a default here: most answer kErrNotSupported, counts and download figures
 * answer 0, the best-file choice succeeds without doing anything, and the stream statistics are
 * cleared.
 */
#include "engine/source_element.h"

#include "engine/media_kinds.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"

namespace engine {

// The flags are read before Stop clears them. Start runs Prepare itself, so a running element is
// not prepared twice. Example: SetStartPosition(2000) on a running element stops it, sets both
// positions to 2000 and returns Start's result.
int CSourceElement::SetStartPosition(uint32_t position) {
  bool wasRunning = m_running, wasPrepared = m_prepared;
  Stop();
  m_startPosition = position;
  m_position = position;
  if (wasRunning) return Start();
  if (wasPrepared) return Prepare();
  return kEngineOk;
}

// Only a running element refuses to pause; a prepared one is returned to idle.
int CSourceElement::Pause() {
  if (m_running) return kErrSourceRunning;
  Stop();
  return kEngineOk;
}

// Running is raised only when Prepare returns kEngineOk, so a failed start leaves the element not
// running.
int CSourceElement::Start() {
  int result = Prepare();
  if (result == kEngineOk) m_running = true;
  return result;
}

// Stop does nothing beyond dropping both flags, so it is harmless on an idle element and always
// returns kEngineOk.
int CSourceElement::Stop() {
  m_prepared = false;
  m_running = false;
  return kEngineOk;
}

int CSourceElement::GetSongFileInfo(int, CMediaFormat*) { return kErrNotSupported; }
int CSourceElement::SetStreamFormat(int, const CMediaFormat*) { return kErrNotSupported; }
int CSourceElement::SelectSongFile(int, int) { return kErrNotSupported; }
// Unlike SelectSongFile, this default succeeds as a no-op.
int CSourceElement::SelectBestSongFile(int) { return kEngineOk; }
int CSourceElement::GetContentType(int*) { return kErrNotSupported; }
int CSourceElement::GetSourceKind() { return kSourceNone; }
int CSourceElement::GetTextItem(int, char*, size_t) { return kErrNotSupported; }
int CSourceElement::GetBlob(int, uint8_t*, size_t) { return kErrNotSupported; }
int CSourceElement::GetDownloadEntryCount() { return 0; }
int CSourceElement::GetDownloadEntryFormat(int, CMediaFormat*) { return kErrNotSupported; }
int CSourceElement::StartDownload(int, const std::string&, int) { return kErrNotSupported; }
int CSourceElement::StopDownload() { return kErrNotSupported; }
int CSourceElement::GetDownloadProgress() { return 0; }
int CSourceElement::GetDownloadSpaceNeeded(int) { return 0; }
int CSourceElement::GetDownloadBytesWritten() { return 0; }
int CSourceElement::GetDownloadTotal() { return 0; }
int CSourceElement::GetDuration() { return kErrNotSupported; }
int CSourceElement::SeekTo(uint32_t) { return kErrNotSupported; }
int CSourceElement::GetFadeTimes(CFadeTimes*) { return kErrNotSupported; }
int CSourceElement::GetDataLength() { return kErrNotSupported; }

// A null format is ignored; fields not listed here keep their values.
void CSourceElement::GetStreamStats(CMediaFormat* format) {
  if (!format) return;
  format->SetEffectiveRate(0);
  format->SetEncodedSampleRate(0);
  format->SetChannels(0);
  format->SetBytesPerSample(0);
  format->SetCodecType(0);
  format->SetEntryFlag(0);
  format->SetBitrate(0);
  format->SetSongFileValue(0);
  format->SetSongKind(0);
}

int CSourceElement::GetCodecConfig(const uint8_t**, size_t*) { return kErrNotSupported; }
int CSourceElement::IsAwaitingReply() { return 0; }
void CSourceElement::SetAwaitingReply(int) {}
int CSourceElement::PauseStream() { return kErrNotSupported; }

}  // namespace engine

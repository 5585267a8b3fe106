#include "net/net_audio_source.h"

#include "engine/media_node.h"
#include "net/message_window.h"
#include "net/net_download_state.h"
#include "net/qv_client_socket.h"
#include "net/rtp_receiver.h"

CNetAudioSource::CNetAudioSource(engine::CMediaNode* owner) : CSourceElement(owner), m_node(owner) {}
CNetAudioSource::~CNetAudioSource() = default;
int CNetAudioSource::ConnectOutput(engine::CBlockQueue*) { return 0; }
int CNetAudioSource::SetOutput(engine::CRingBuffer*) { return 0; }
int CNetAudioSource::ClearOutput() { return 0; }
int CNetAudioSource::Prepare() { return 0; }
int CNetAudioSource::Unprepare() { return 0; }
int CNetAudioSource::Start() { return engine::kErrMissing; }
int CNetAudioSource::Stop() { return engine::kErrMissing; }
int CNetAudioSource::Pause() { return engine::kErrMissing; }
uint32_t CNetAudioSource::GetPosition() { return 0; }
int CNetAudioSource::Close() { return 0; }
void CNetAudioSource::OnSpaceAvailable() {}
int CNetAudioSource::GetSongFileInfo(int, engine::CMediaFormat*) { return engine::kErrMissing; }
int CNetAudioSource::SetStreamFormat(int, const engine::CMediaFormat*) { return 0; }
int CNetAudioSource::GetContentType(int*) { return engine::kErrMissing; }
int CNetAudioSource::GetTextItem(int, char*, size_t) { return -16; }
int CNetAudioSource::GetBlob(int, uint8_t*, size_t) { return 0; }
int CNetAudioSource::GetImage(int, uint8_t*, size_t) { return -16; }
int CNetAudioSource::GetDuration() { return 0; }
int CNetAudioSource::SeekTo(uint32_t ms) { return static_cast<int>(ms); }
int CNetAudioSource::GetFadeTimes(engine::CFadeTimes*) { return 0; }
int CNetAudioSource::GetDataLength() { return 0; }
int CNetAudioSource::GetCodecConfig(const uint8_t**, size_t*) { return 0; }
void CNetAudioSource::GetStreamStats(CStreamStats* stats) { *stats = {}; }
int CNetAudioSource::OpenStream(const char*, unsigned, const char*, unsigned, unsigned, uint32_t, const char*, size_t,
                                uint32_t, bool, const char*, const char*, unsigned) {
  return engine::kErrMissing;
}
int CNetAudioSource::Resume() { return engine::kErrMissing; }
uint32_t CNetAudioSource::GetStreamRate() const { return 0; }
void CNetAudioSource::OnStreamTotal(uint32_t) {}
void CNetAudioSource::OnCollecting() {}
void CNetAudioSource::OnPlaying() {}
void CNetAudioSource::OnStreamEnd() {}
void CNetAudioSource::OnServerIdle() {}
void CNetAudioSource::OnServerStatus() {}
void CNetAudioSource::OnReady() {}
void CNetAudioSource::StartRtp() {}
void CNetAudioSource::AddTextItem(const uint8_t*, size_t, int, int) {}
void CNetAudioSource::SetImage(const uint8_t*, size_t, int, int) {}
void CNetAudioSource::SetBlob(const uint8_t*, size_t) {}
void CNetAudioSource::OnError(int) {}
void CNetAudioSource::ShowServerMessage(const std::string&) {}
void CNetAudioSource::ReleaseSocket() {}
void CNetAudioSource::ReleaseRtp() {}
void CNetAudioSource::ShowRateStatus(uint32_t, uint32_t) {}
int CNetAudioSource::RestartThroughOwner() { return 0; }
void CNetAudioSource::OnPosted(unsigned) {}

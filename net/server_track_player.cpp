#include "net/server_track_player.h"

#include "engine/block_queue.h"
#include "engine/engine_errors.h"
#include "engine/ring_buffer.h"
#include "engine/service_base.h"
#include "engine/stage/decoder_stage.h"
#include "foundation/url_scheme.h"
#include "net/net_audio_source.h"
#include "net/net_errors.h"

CServerTrackPlayer::CServerTrackPlayer(engine::CServiceBase* owner) : CMediaNode(owner) {}
CServerTrackPlayer::~CServerTrackPlayer() = default;
int CServerTrackPlayer::Open(const std::string& path) {
  const int code = foundation::GetUrlScheme(path) == foundation::kSchemeNone ? engine::kErrInvalidFile
                                                                              : net::kErrServiceUnavailable;
  if (m_owner) m_owner->OnError(this, code);
  return code;
}
int CServerTrackPlayer::Close() { return 0; }
int CServerTrackPlayer::Prepare() { return engine::kErrMissing; }
int CServerTrackPlayer::Unprepare() { return engine::kErrMissing; }
int CServerTrackPlayer::Play() { return engine::kErrMissing; }
int CServerTrackPlayer::Stop() { return engine::kErrMissing; }
int CServerTrackPlayer::Pause() { return engine::kErrMissing; }
int CServerTrackPlayer::Reconnect() { return engine::kErrMissing; }
int CServerTrackPlayer::Restart() { return 0; }
void CServerTrackPlayer::OnSourceReady(engine::CMediaElement*) {}
void CServerTrackPlayer::OnElementRunState(engine::CMediaElement*) {}
void CServerTrackPlayer::OnElementStarted(engine::CMediaElement*) {}
void CServerTrackPlayer::OnElementFinished(engine::CMediaElement*) {}
void CServerTrackPlayer::OnElementDrained(engine::CMediaElement* element) { CMediaNode::OnElementDrained(element); }
void CServerTrackPlayer::OnElementError(engine::CMediaElement* element, int code) {
  CMediaNode::OnElementError(element, code);
}
int CServerTrackPlayer::GetContentType(int*) { return engine::kErrMissing; }
int CServerTrackPlayer::GetResumeFilePath(std::string*) { return -16; }
int CServerTrackPlayer::OpenFromTrackFile(const std::string&) { return engine::kErrFileOpenFailed; }
int CServerTrackPlayer::GetStreamStats(CStreamStats* stats) {
  *stats = {};
  return 0;
}
CNetAudioSource* CServerTrackPlayer::GetNetSource() const { return nullptr; }
ServerConnectionSettings CServerTrackPlayer::ReadSettings() { return {}; }
uint32_t CServerTrackPlayer::QueueBytes(uint32_t rateKbps, uint32_t bufferMs) {
  return (rateKbps < 256 ? rateKbps : 256) * bufferMs / 8;
}
int CServerTrackPlayer::ParseTrackUrl(const std::string&) { return engine::kErrInvalidFile; }
int CServerTrackPlayer::Connect(bool) { return 0; }
void CServerTrackPlayer::BuildDecoderChain() {}
void CServerTrackPlayer::OpenOutputFromDecoder() {}
void CServerTrackPlayer::ReleaseChain(bool) {}
int CServerTrackPlayer::StopChain() { return 0; }
void CServerTrackPlayer::FindPartialDownload(const std::string&) {}

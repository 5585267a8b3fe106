#include <memory>

#include "net/net_audio_source.h"
#include "net/qv_client_socket.h"
#include "net/rtp_receiver.h"
#include "net/rtp_session.h"

namespace {

// The network audio source's RTP receiver: a CRtpSession whose reports go to the source.
class CNetRtpReceiver final : public CRtpReceiver, private CRtpSessionOwner {
 public:
  explicit CNetRtpReceiver(CNetAudioSource* source) : m_source(source), m_session(this) {}

  bool Open(unsigned dataPort) override {
    m_session.SetDataPort(dataPort);
    return m_session.Open() != 0;
  }
  unsigned GetControlPort() const override { return m_session.GetControlPort(); }
  void Start() override {
    // The session request is out by now: it names the server whose packets count.
    if (CQVClientSocket* socket = m_source->GetSocket()) m_session.SetServerAddress(socket->GetServerAddressText());
    m_session.Start();
  }
  void Stop() override { m_session.Stop(); }
  void SetSampleRate(uint32_t rate) override { m_session.SetSampleRate(rate); }
  void SetExpectedBytes(uint32_t bytes) override { m_session.SetExpectedBytes(static_cast<int32_t>(bytes)); }
  void SetExpectedSamples(uint32_t samples) override { m_session.SetExpectedSamples(static_cast<int32_t>(samples)); }
  void SetRingOutput(engine::CRingBuffer* ring) override { m_session.SetRingOutput(ring); }
  void SetBlockOutput(engine::CBlockQueue* queue) override { m_session.SetBlockOutput(queue); }
  uint32_t GetPayloadType() const override { return static_cast<uint32_t>(m_session.GetPayloadType()); }
  uint32_t GetBytesReceived() const override { return m_session.GetStatistics().bytesReceived; }
  void GetStreamStats(CStreamStats* stats) const override { m_session.GetStreamStats(stats); }

 private:
  void SetWaitingForServer(int flag) override { m_source->SetWaitingForServer(flag); }
  void OnCollecting() override { m_source->OnCollecting(); }
  void OnPlaying() override { m_source->OnPlaying(); }
  void OnStreamEnd() override { m_source->OnStreamEnd(); }
  void OnError(int code) override { m_source->OnError(code); }
  uint32_t GetPrebufferBytes() override { return m_source->GetPrebufferBytes(); }

  CNetAudioSource* const m_source;
  CRtpSession m_session;
};

}  // namespace

std::unique_ptr<CRtpReceiver> CreateRtpReceiver(CNetAudioSource* owner) {
  if (owner == nullptr) return nullptr;
  return std::make_unique<CNetRtpReceiver>(owner);
}

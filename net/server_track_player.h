#pragma once
// CServerTrackPlayer: the media object of a track held by a delivery server. It parses the
// locator, reads the connection settings, builds the chain network audio source -> block queue
// -> decoder stage -> ring buffer -> wave renderer, sets the source's prebuffer, reconnects when
// the connection was lost and relays its elements' reports to its owner.
//
// Threads: the player engine calls every operation on the user-interface thread; the source
// reports there too. The decoder stage reports on its decode thread (its first output, its run
// state) and the renderer its drain on the device's callback thread: those reports are posted
// to the user-interface thread, stamped with the run they belong to, and handled there unless a
// stop or a new start has ended that run meanwhile. So the renderer is opened, started, stopped
// and closed on the user-interface thread only, and the chain's state has one thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/media_format.h"
#include "engine/media_kinds.h"
#include "media/local_player.h"
#include "net/stream_stats.h"

namespace engine {
class CBlockQueue;
}  // namespace engine
namespace net {
class CNetMessageWindow;
}

class CNetAudioSource;

// Locator types.
inline constexpr int kLocatorStream = 1;
inline constexpr int kLocatorDownload = 2;
inline constexpr int kLocatorHttpStream = 4;
inline constexpr int kLocatorHttpDownload = 5;
// Between decoder and output.
inline constexpr size_t kServerTrackRingBytes = 352800;

// The connection settings a player takes from the profile, or the defaults without one.
struct ServerConnectionSettings {
  uint32_t rate = 20;        // kbit/s, "Streaming Bandwidth"
  uint32_t bufferMs = 2000;  // "Buffer MS"
  unsigned udpPort = 18888;  // 0 for TCP delivery
  std::string relayHost;     // empty: no relay
  unsigned relayPort = 0;
  bool haveSettings = false;
  bool udp = true;  // "Protocol" 1
};

// The end of playback and the retiring of parts closed from inside a report are the local
// players' (media/local_player.h).
class CServerTrackPlayer : public media::CLocalPlayer {
 public:
  explicit CServerTrackPlayer(engine::CServiceBase* owner);
  ~CServerTrackPlayer() override;

  int Open(const std::string& locator) override;
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  int Play() override;
  // Stops the chain; after the end, with nothing playing, it still closes the device the end
  // left open, and gives kErrMissing.
  int Stop() override;
  int Pause() override;
  int Reconnect() override;
  int Restart() override;
  void OnSourceReady(engine::CMediaElement* element) override;
  // The run state: an element is cued.
  void OnElementRunState(engine::CMediaElement* element) override;
  void OnElementStarted(engine::CMediaElement* element) override;
  // A server status: the track stops.
  void OnElementFinished(engine::CMediaElement* element) override;
  void OnElementDrained(engine::CMediaElement* element) override;
  void OnElementError(engine::CMediaElement* element, int code) override;
  int GetContentType(int* value) override;
  int GetSourceKind() override { return engine::kSourceUnusable; }
  int GetResumeFilePath(std::string* path) override;
  virtual int OpenFromTrackFile(const std::string& path);
  int GetStreamStats(CStreamStats* stats);
  using engine::CMediaNode::GetStreamStats;

  CNetAudioSource* GetNetSource() const { return m_net.get(); }
  engine::CBlockQueue* GetBlockQueue() const { return m_queue.get(); }
  engine::CDecoderStage* GetDecoder() const { return m_decoder.get(); }
  std::string GetDecoderRefusal() const override { return m_decoder ? m_decoder->GetRefusalText() : std::string(); }
  int GetLocatorType() const { return m_type; }
  // The settings as a connect reads them.
  ServerConnectionSettings ReadSettings();
  // Bytes of the block queue for a rate and a buffer: min(rate, 256) x ms / 8.
  static uint32_t QueueBytes(uint32_t rateKbps, uint32_t bufferMs);

 protected:
  // The type, or -7.
  int ParseTrackUrl(const std::string& locator);
  int Connect(bool reconnect);
  // Makes the decoder (unless linear PCM) and links the chain, once per open.
  void BuildDecoderChain();
  // The source's first media: the decoder runs (or, for linear PCM, the output opens). False
  // when the chain could not start (the output did not open, and the chain was stopped).
  bool StartDecoding();
  // The decoder told its output format: open the output.
  void OpenOutputFromDecoder();
  // Cued elements: the output starts once source and decoder both are.
  void CueElement(bool source);
  // Detaches and frees the buffers, and the decoder unless keepDecoder.
  void ReleaseChain(bool keepDecoder);
  int StopChain(bool closeDevice) override;
  void CloseOutput() override;
  void Destroy() override;
  // Reconnect and Restart: Stop, new connection, back to where playback was.
  int ConnectAgain(bool keepDecoder);
  void FindPartialDownload(const std::string& locator);
  bool OnUserThread() const;
  void OnPosted(unsigned id);
  // Posts a report of another thread, stamped with the current run.
  void PostForRun(unsigned kind);

  // Set at construction.
  const uint64_t m_userThread;
  std::unique_ptr<net::CNetMessageWindow> m_window;

  std::unique_ptr<CNetAudioSource> m_net;
  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CBlockQueue> m_queue;
  std::unique_ptr<engine::CRingBuffer> m_ring;
  bool m_decoderBuilt = false;
  bool m_outputOpen = false;
  bool m_continuousStream = true;
  bool m_setDeliveryFlag = false;
  bool m_sourceCued = false;
  bool m_decoderCued = false;
  bool m_outputStarted = false;
  // Raised by every start and stop of the chain; a posted report of an older run is dropped.
  std::atomic<unsigned> m_run{0};
  uint32_t m_mediaNumber = 0;
  std::string m_host;
  unsigned m_port = 0;
  std::string m_mediaName;
  std::string m_httpAddress;
  int m_type = 0;
  std::string m_deliveryHost;
  unsigned m_deliveryPort = 0;
  uint32_t m_resume[3] = {};
  std::string m_partialPath;
  uint32_t m_bufferMs = 2000;
  // Taken from the source as the decoder starts, used when its first output comes.
  engine::CMediaFormat m_streamFormat;
  uint32_t m_streamStart = 0;
  uint32_t m_streamDuration = 0;
};

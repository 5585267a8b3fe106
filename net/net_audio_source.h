#pragma once
// CNetAudioSource: the source element of a server track. It owns the client socket of one
// connection (and, for UDP delivery, an RTP receiver), delivers the encoded audio into the
// buffer its owner gave it (a block queue or a ring buffer), keeps what the server says about
// the track (text items, two images, the codec configuration, the download information), turns
// connection events into element reports and status texts, and keeps the waiting-for-server
// flag that the player's wait watches.
//
// Threads: every operation and every callback of the connection runs on the user-interface
// thread. OnSpaceAvailable arrives on the decode thread (the consumer freed room): it only asks
// the socket for a wake-up, which runs on the user-interface thread. A socket that reported a
// lost service (-38, status 5) is released after its handler has returned, by a posted call.
//
// Plugs: UDP delivery makes its receiver through CreateRtpReceiver (net/rtp_receiver.h); the
// download half (OpenDownload, the download operations and callbacks) lives in
// net_audio_source_download.cpp with its state in CNetDownloadState (net/net_download_state.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media_kinds.h"
#include "engine/source_element.h"
#include "net/qv_client_owner.h"
#include "net/stream_stats.h"

namespace engine {
class CBlockQueue;
class CMediaNode;
class CRingBuffer;
}  // namespace engine

class CQVClientSocket;
class CRtpReceiver;
struct CNetDownloadState;
namespace net {
class CNetMessageWindow;
}

using engine::kContentDownload;
// Text items a source keeps.
inline constexpr size_t kNetTextItemCapacity = 1024;

class CNetAudioSource : public engine::CSourceElement, public CQVClientOwner {
 public:
  // owner: the server-track player (its owner supplies the client identification string and
  // receives server texts). On the user-interface thread.
  explicit CNetAudioSource(engine::CMediaNode* owner);
  ~CNetAudioSource() override;

  // Output binding: a block queue (the server-track player's chain) or a plain ring buffer.
  int ConnectOutput(engine::CBlockQueue* queue);
  using engine::CMediaElement::ConnectOutput;
  int SetOutput(engine::CRingBuffer* ring) override;
  int ClearOutput() override;

  int Prepare() override;
  // In the place of pausing an element: clears the prepared flag.
  int Unprepare();
  int Start() override;
  int Stop() override;
  int Pause() override;
  uint32_t GetPosition() override;
  int GetTimePosition() override { return 0; }
  int Close() override;
  void OnSpaceAvailable() override;

  int GetSongFileCount() override { return 1; }
  int GetCurrentSongFile() override { return 0; }
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  int SetStreamFormat(int unused, const engine::CMediaFormat* format) override;
  int GetContentType(int* code) override;
  int GetSourceKind() override { return engine::kSourceStream; }
  int GetTextItem(int key, char* buffer, size_t length) override;
  int GetBlob(int kind, uint8_t* buffer, size_t length) override;
  int GetImage(int number, uint8_t* buffer, size_t length);
  int GetDuration() override;
  int SeekTo(uint32_t ms) override;
  int GetFadeTimes(engine::CFadeTimes* fades) override;
  int GetDataLength() override;
  int GetCodecConfig(const uint8_t** config, size_t* length) override;
  int IsAwaitingReply() override { return IsWaitingForServer(); }
  void SetAwaitingReply(int flag) override { SetWaitingForServer(flag); }
  void GetStreamStats(CStreamStats* stats);
  using engine::CSourceElement::GetStreamStats;
  int IsWaitingForServer() const { return m_waiting.load() ? 1 : 0; }
  int HasSealtoneMarks() const { return 0; }

  // The eight download operations and the download session (net_audio_source_download.cpp).
  int GetDownloadEntryCount() override;
  int GetDownloadEntryFormat(int index, engine::CMediaFormat* format) override;
  int StartDownload(int index, const std::string& path, int flag) override;
  int StopDownload() override;
  int GetDownloadProgress() override;
  int GetDownloadSpaceNeeded(int index) override;
  int GetDownloadBytesWritten() override;
  int GetDownloadTotal() override;
  virtual int OpenDownload(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                           uint32_t mediaNumber, const char* mediaName, size_t nameLength, uint32_t rate,
                           uint32_t resume1, uint32_t resume2, uint32_t resume3, const char* httpAddress,
                           const char* deliveryHost, unsigned deliveryPort);
  // A download session (net_audio_source_download.cpp): the server's description makes the
  // source ready; each piece is written and flushed; the end finishes the file.
  void OnSessionInfo(const QvsSessionInfo& info) override;
  void OnSessionChunk(const QvsSessionChunk& piece) override;
  void OnSessionEnd(const QvsSessionEnd& end) override;
  // Flushes the track file; true when a stop was asked for.
  bool FlushDownload();
  bool IsDownloadSession() const { return m_downloadSession; }
  // The whole locator of the track, kept for a download session's file.
  void SetReference(const std::string& locator) { m_reference = locator; }
  const std::string& GetReference() const { return m_reference; }

  // Opens a stream connection: 0 or an engine error code (-7 for a host, port or name that do
  // not fit, -8, -14, -18, -38, -4). reconnect keeps the items already held.
  virtual int OpenStream(const char* relayHost, unsigned relayPort, const char* host, unsigned port, unsigned udpPort,
                         uint32_t mediaNumber, const char* mediaName, size_t nameLength, uint32_t rate,
                         bool reconnect, const char* httpAddress, const char* deliveryHost, unsigned deliveryPort);
  virtual int Resume();

  void SetPrebufferBytes(uint32_t bytes) { m_prebufferBytes = bytes; }
  uint32_t GetPrebufferBytes() override { return m_prebufferBytes; }
  uint32_t GetStreamRate() const;
  bool IsConnectionLost() const { return m_connectionLost; }
  size_t GetTextItemCount() const { return m_textItems.size(); }
  bool IsReady() const { return m_ready; }
  bool IsStreaming() const { return m_streaming; }
  CQVClientSocket* GetSocket() const { return m_socket.get(); }
  CRtpReceiver* GetRtpReceiver() const { return m_rtp.get(); }
  engine::CBlockQueue* GetBlockOutput() const { return m_blockOutput; }

  // CQVClientOwner.
  void OnStreamTotal(uint32_t bytes) override;
  void OnCollecting() override;
  void OnPlaying() override;
  void OnStreamEnd() override;
  void OnServerIdle(bool errorFollows) override;
  void OnServerStatus() override;
  void OnReady() override;
  void StartRtp() override;
  void AddTextItem(const uint8_t* data, size_t length, int key, int encoding) override;
  void SetImage(const uint8_t* data, size_t length, int number, int value) override;
  void SetBlob(const uint8_t* data, size_t length) override;
  void OnDownloadInfo(const uint8_t* payload, size_t length) override;
  void OnDataChunk(const uint8_t* data, size_t length, uint32_t offset) override;
  void OnPositionedChunk(int type, int subId, uint32_t size, const uint8_t* data, size_t length) override;
  void SetWaitingForServer(int flag) override { m_waiting.store(flag != 0); }
  void OnError(int code) override;
  void ReportStatusText(const std::string& text, engine::StatusKind kind) override { ReportText(text, kind); }
  void ShowServerMessage(const std::string& text) override;

 protected:
  struct TextItem {
    std::string text;
    int key = 0;
    int encoding = 0;
  };
  struct Image {
    uint16_t value = 0;
    std::vector<uint8_t> data;
  };

  // The socket goes; a release asked for from inside its handler happens once that returns.
  void ReleaseSocket();
  void ReleaseRtp();
  // Status texts at the stream's rate.
  void ShowRateStatus(uint32_t atId, uint32_t plainId, engine::StatusKind kind);
  // The media object's Restart (reconnect through the owner).
  int RestartThroughOwner();
  void FreeDownloadState();
  CNetDownloadState& DownloadState();
  // The download ends with code: the server is told to stop, the file is closed and kept, the
  // owner gets the error (unless the client reports it already).
  void FailDownload(int code, bool report = true);
  // The connection ended: a download still writing ends with a network error, reported here
  // unless the client reports one (errorFollows).
  void OnDownloadConnectionEnded(bool errorFollows);
  void WatchDownload();
  void StopWatchingDownload();
  void OnPosted(unsigned id);

  // Set at construction.
  engine::CMediaNode* const m_node;
  const char* m_clientId = nullptr;  // owned by the owner's owner
  std::unique_ptr<net::CNetMessageWindow> m_window;

  // The user-interface thread's.
  uint32_t m_prebufferBytes = 0;
  bool m_streaming = false;
  std::unique_ptr<CQVClientSocket> m_socket;
  std::vector<std::unique_ptr<CQVClientSocket>> m_retiredSockets;  // released by a posted call
  std::unique_ptr<CRtpReceiver> m_rtp;
  std::vector<TextItem> m_textItems;
  size_t m_textCapacity = 0;
  bool m_haveTextArray = false;
  Image m_images[2];
  std::vector<uint8_t> m_blob;
  std::string m_reference;
  std::unique_ptr<CNetDownloadState> m_download;
  bool m_ready = false;
  bool m_startPending = false;
  bool m_downloadSession = false;
  bool m_connectionLost = false;
  int64_t m_pendingEntry = -1;
  engine::CBlockQueue* m_blockOutput = nullptr;
  // Polled by the player's clock.
  std::atomic<bool> m_waiting{false};
  // Set by the decode thread when it posted a wake-up for the socket.
  std::atomic<bool> m_wakePosted{false};
};

#pragma once
// CQVClientSocket: the client end of one delivery connection. It connects (directly, through the
// relay host, or after one HTTP/1.0 GET through an HTTP front end), sends the session request and
// the control requests, reads the server's frames with a step-wise receive state machine, writes
// streamed media straight into the playback chain's buffer and tells its owner everything else.
// The frame reader splits the stream into frames (headers, and the payloads of every message
// but media); media payloads are received by the socket itself, into the buffer.
//
// Threads: every handler and request runs on the user-interface thread (the thread that made
// the socket). ResumeReceive may be called from any thread (the decode thread frees room in the
// buffer): it only posts a wake-up, and the receive pass runs on the user-interface thread. The
// waits for a server are timers of that thread, never a nested message loop.
//
// Ownership: the owner is not owned and outlives the socket. The data sink is not owned; the
// owner changes it only on the user-interface thread. The owner must not destroy the socket from
// inside one of its callbacks (see CQVClientOwner).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/http_status_line.h"
#include "net/message_window.h"
#include "net/qv_client_owner.h"
#include "net/qv_frame_reader.h"
#include "net/qv_socket.h"
#include "net/stream_stats.h"

namespace engine {
class CMediaFormat;
class CRingBuffer;
}  // namespace engine

// Status texts of the client.
inline constexpr char kQvTextConnecting[] = "Connecting to server...";
inline constexpr char kQvTextConnectingDownload[] = "Connecting to Server...";
inline constexpr char kQvTextReady[] = "Ready";
inline constexpr char kQvTextReceivingText[] = "Receiving Text Item";
inline constexpr char kQvTextReceivingImage[] = "Receiving Graphic Image";
// The longest server text shown for an unknown status.
inline constexpr size_t kQvServerTextLimit = 479;
// The longest host name a connect takes.
inline constexpr size_t kQvMaxHostName = 255;
// The socket's receive buffer in a download session.
inline constexpr int kQvDownloadReceiveBuffer = 0x8800;
// The header that opens the payload of QVS_MEDIA_DATA.
inline constexpr uint32_t kQvMediaHeaderBytes = 8;

class CQVClientSocket : public CQVSocket {
 public:
  // The steps of the receiver.
  enum ReceiveState {
    kStateHttpStatus = 0,
    kStateHttpLine = 1,
    kStateFrameHeader = 2,
    kStateBody = 3,
    kStateMediaHeader = 4,
    kStateMediaData = 5,
    kStateStopped = 6,
  };

  // Makes the TCP socket (any port, all six events). Check IsCreated before use.
  CQVClientSocket(CQVClientOwner* owner, engine::CRingBuffer* sink);
  ~CQVClientSocket() override;

  bool IsCreated() const { return m_hSocket != INVALID_SOCKET; }

  // Opening; 0, -7 (a host over 255 bytes, a port over 65535, a name or identification over
  // 255 bytes), -14 (socket error, a host that does not resolve) or -38 (not reachable). With
  // an HTTP address, host and port name the front end and deliveryHost/deliveryPort the server
  // behind it; a relay host takes the TCP connection in place of host and port.
  int ConnectToServer(const char* relayHost, unsigned relayPort, const char* host, unsigned port, unsigned rtcpPort,
                      unsigned udpPort, uint32_t mediaNumber, const char* mediaName, size_t nameLength, uint32_t rate,
                      bool reconnect, const char* clientId, const char* httpAddress, const char* deliveryHost,
                      unsigned deliveryPort);
  int ConnectForDownload(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                         uint32_t mediaNumber, uint32_t rate, const char* clientId, const char* httpAddress,
                         const char* deliveryHost, unsigned deliveryPort);

  // Requests: 1 when the frame was handed to send, else 0.
  int SendStop(bool keepAccepting);
  int SendResume();
  int SendStart(uint32_t positionMs);
  int SendPosition(uint32_t positionMs);
  int SendReadyAck();
  int SendDownloadStart(uint32_t serverOffset);
  // Sent with the socket blocking for the moment; asynchronous again afterwards in every case.
  int SendDownloadStop(uint32_t serverOffset);
  // A download session: start with the two values that say where the file stands; stop.
  int SendSessionStart(uint32_t value1, uint32_t value2);
  int SendSessionStop();

  void GetStreamStats(CStreamStats* stats) const;
  // The stream's format from QVS_READY and the media header. 0.
  int GetSongFileInfo(engine::CMediaFormat* format) const;
  uint32_t GetTotalBytes() const { return m_totalBytes; }
  uint32_t GetDuration() const { return m_duration; }
  uint32_t GetPosition() const { return m_position; }
  uint32_t GetMediaBytes() const { return m_mediaBytes; }
  uint32_t GetMediaFrames() const { return m_mediaFrames; }
  uint32_t GetStreamRate() const { return m_streamRate; }
  uint32_t GetCodecId() const { return m_codecId; }
  uint16_t GetFadeIn() const { return m_fadeIn; }
  uint16_t GetFadeOut() const { return m_fadeOut; }
  bool IsAccepting() const { return m_accept; }
  // Reading stopped until the sink has room again.
  bool IsPausedForRoom() const { return m_pausedForRoom; }
  int32_t GetBytesOfFrameToRead() const { return m_toRead; }
  ReceiveState GetReceiveState() const { return m_state; }
  int GetHttpStatus() const { return m_httpStatus; }
  // The delivery server's address as the session request named it ("a.b.c.d"), empty before a
  // session request was made: UDP packets from any other host are not the server's.
  std::string GetServerAddressText() const {
    if (m_connectFrame.size() < 12) return {};
    const uint8_t* a = m_connectFrame.data() + 8;
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
  }
  // User-interface thread only.
  void SetDataSink(engine::CRingBuffer* sink) { m_sink = sink; }

  // Any thread: asks for a receive pass after the receiver paused for room in the buffer; the
  // pass runs on the user-interface thread.
  void ResumeReceive();
  // User-interface thread: the pass at once, when the receiver paused for room.
  void ReceiveAfterRoom();
  // on: no events, blocking; off: FD_READ, FD_CONNECT and FD_CLOSE again, non-blocking.
  bool SetBlocking(bool on);

  // The engine error code of a server status; -63 for a status the player does not know.
  static int MapServerError(uint32_t status);

  void OnReceive(int error) override;
  void OnConnect(int error) override;
  void OnClose(int error) override;

 private:
  // One pass: rounds of the receive steps while bytes come.
  void ReceivePass();
  // Each step once, in order.
  void ReceiveRound();
  void ReceiveHttpStatus();
  void ReceiveHttpLine();
  // False when the header stopped the receiver.
  bool ReceiveFrameHeader();
  void ReceiveBody();
  // Hands a piece of a message's payload to the frame reader; the message once it is whole.
  void TakeBody(std::span<const uint8_t> piece);
  // Counts media bytes written into the buffer against the announced bytes; the end of the
  // stream once they are used up and the frame that carries the last of them is complete.
  void CountStreamBytes(uint32_t bytes);
  void ReceiveMediaHeader();
  void ReceiveMediaData();
  void FinishMediaFrame();
  void BeginCollecting();
  void CheckPrebuffer();
  void HandleMessage(uint16_t type, std::span<const uint8_t> payload);
  void HandleReady(std::span<const uint8_t> payload);
  void HandleError(std::span<const uint8_t> payload);
  void HandleItem(std::span<const uint8_t> payload);
  void HandleReposition(std::span<const uint8_t> payload);
  // The download session's messages: true when type is one of them (handled or skipped whole).
  bool HandleSessionMessage(uint16_t type, std::span<const uint8_t> payload);
  // Stops the receiver for good; the engine's wait for a reply takes over.
  void StopReceiver();
  // Receives into the current step's buffer at the read offset; the recv result.
  int ReceiveStep(uint8_t* buffer);
  void BeginStep(ReceiveState state, int32_t bytes);

  int Connect(const char* relayHost, unsigned relayPort, const char* host, unsigned port, std::vector<uint8_t> frame,
              const char* httpAddress, const char* status);
  void SendConnectRequest();
  // A session that cannot begin (no connection, the front end or the server says no): the
  // status settles on "Ready" and the owner is told code.
  void EndAttempt(int code);
  // 1 when the GET went out (the receiver awaits the status line), 0 when the address names no
  // path (nothing is sent), -14 when the send failed.
  int SendHttpGet();
  int SendFrame(const std::vector<uint8_t>& frame);
  void ShowWaitingStatus();
  void ResetCounters();
  void OnPosted(unsigned id);
  void OnTimer(unsigned id);
  // The stall watch: media that stops for the server wait while the stream is wanted cuts the
  // stream off (-49).
  void ArmMediaWatch();
  void StopMediaWatch();
  bool StreamWanted() const;
  void CutOff();
  void StopWaitingForRoom();
  // The server is gone without an error of its own (the connection ended, or it went idle): a
  // session still under way is cut off; otherwise the connection only counts as lost.
  void OnSessionLost();

  // Set at construction.
  CQVClientOwner* const m_owner;
  std::unique_ptr<net::CNetMessageWindow> m_window;

  // The user-interface thread's.
  uint32_t m_mediaBytes = 0;
  uint32_t m_mediaFrames = 0;
  int32_t m_readOffset = 0;
  int32_t m_toRead = 0;
  uint32_t m_totalBytes = 0;
  uint32_t m_duration = 0;
  uint32_t m_streamRate = 0;
  uint32_t m_position = 0;
  uint32_t m_bytesToGo = 0;
  bool m_countingToEnd = false;  // a byte count was announced: the stream ends when it is used up
  bool m_streamEnded = false;    // the end was signalled: media after it is no part of the stream
  uint32_t m_codecId = 0;
  bool m_firstFrame = true;
  bool m_prebufferPending = false;
  bool m_accept = false;
  bool m_pausedForRoom = false;
  std::vector<uint8_t> m_body;
  std::vector<uint8_t> m_scratch;
  engine::CRingBuffer* m_sink;
  ReceiveState m_state = kStateFrameHeader;
  uint16_t m_fadeIn = 0;
  uint16_t m_fadeOut = 0;
  QvFrameReader m_frames;
  uint8_t m_mediaHeader[8] = {};
  uint16_t m_frameType = 0;
  uint32_t m_payloadLength = 0;
  int m_httpStatus = 0;
  size_t m_httpLineBytes = 0;  // read after the status line's 13 bytes
  uint8_t m_statusLine[13] = {};
  uint32_t m_sampleRate = 44100;
  uint16_t m_channels = 2;
  uint16_t m_bytesPerSample = 2;
  std::vector<uint8_t> m_connectFrame;
  std::string m_httpAddress;  // empty in direct mode
  bool m_connectFrameSent = false;
  bool m_userStopped = false;   // a stop or pause was sent and nothing asked for media since
  bool m_stopNotPause = false;  // while m_userStopped: the last of them was a stop, not a pause
  bool m_sessionOver = false;   // the stream ended, or a status or refusal ended the session
  bool m_mediaWatch = false;    // the stall timer runs
  bool m_badFrame = false;      // the receiver stopped at a frame that made no sense
  uint32_t m_lastMediaTick = 0;
  size_t m_roundBytes = 0;

  // Shared with the thread that asks for a wake-up.
  std::atomic<int> m_reentry{0};
  std::atomic<bool> m_wakePosted{false};
};

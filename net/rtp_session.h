#pragma once
// CRtpSession: the receiving end of UDP delivery. The server sends the audio as RTP packets to
// the data port; the session validates them (CRtpDataSocket), keeps the loss statistics, may drop
// packets on purpose for testing, and hands each payload to its output: a data block of a block
// queue (the server-track player's chain) or bytes in a ring buffer. Too many lost packets
// raise -53 once per session; an optional packet log goes to "RTPLOG.TXT" in the program's
// folder.
//
// Test and log settings ("Drop Gap", "Drop Frequency", "Enable Logging" of section "Settings")
// are read when a session is made and, with the drop counter and the log, are process-wide:
// one session uses them at a time.
//
// Threads: the user-interface thread only. The owner's callbacks run inside the socket's
// notification; the output is written there too (the buffer's producer side).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "net/rtp_session_owner.h"
#include "net/stream_stats.h"

namespace engine {
class CBlockQueue;
class CRingBuffer;
}  // namespace engine

class CRtpDataSocket;
class CRtpControlSocket;

// The session's statistics, in the order the statistics record has them.
struct RtpStatistics {
  uint32_t packetsReceived = 0;
  uint32_t bytesReceived = 0;
  uint32_t packetsLost = 0;
  uint32_t largestGap = 0;
  uint32_t packetsRecovered = 0;  // nothing recovers packets: stays 0
  uint32_t firstTimestamp = 0;
  uint32_t latestTimestamp = 0;
  uint32_t firstSequence = 0;
  uint32_t latestSequence = 0;
  uint32_t expectedNext = 0;
  bool firstSeen = false;
};

inline constexpr uint32_t kRtpDefaultSampleRate = 22050;
// What a server may have sent ahead of the playing: beyond this backlog of bytes or of packets
// in the block queue, packets are dropped. The server cannot be held back, and a server that
// sends faster than the stream plays would otherwise grow the queue for as long as it sends.
// Eight megabytes are minutes of any stream; the packet bound keeps the blocks' own cost down
// when packets are tiny.
inline constexpr size_t kLargestRtpBacklogBytes = size_t{8} << 20;
inline constexpr size_t kLargestRtpBacklogPackets = size_t{1} << 16;
inline constexpr const char* kRtpLogName = "RTPLOG.TXT";

class CRtpSession {
 public:
  // Reads the test and log settings from the program's profile.
  explicit CRtpSession(CRtpSessionOwner* owner, unsigned dataPort = 0);
  // Stops the session and destroys both sockets.
  ~CRtpSession();
  CRtpSession(const CRtpSession&) = delete;
  CRtpSession& operator=(const CRtpSession&) = delete;

  void SetDataPort(unsigned port) { m_dataPort = port; }
  unsigned GetDataPort() const { return m_dataPort; }
  // Makes the data socket on the data port and the control socket on the port above, and
  // resets the statistics. 1, or 0 when either port cannot be bound (in use, for one).
  int Open();
  unsigned GetControlPort() const { return m_dataPort + 1; }
  // Only datagrams from this host (dotted address) are taken; before it is set none are.
  void SetServerAddress(const std::string& dotted);
  const std::string& GetServerAddress() const { return m_serverAddress; }
  // Whether a datagram from this address (network order) comes from the server's host.
  bool IsServerHost(uint32_t address) const { return m_serverKnown && address == m_serverInet; }

  void Start();
  void Stop();
  bool IsRunning() const { return m_running; }

  void SetSampleRate(uint32_t hz) { m_sampleRate = hz; }
  uint32_t GetSampleRate() const { return m_sampleRate; }
  void SetExpectedBytes(int32_t n) { m_expectedBytes = n; }
  void SetExpectedSamples(int32_t n) { m_expectedSamples = n - 64; }
  int32_t GetExpectedBytes() const { return m_expectedBytes; }
  int32_t GetExpectedSamples() const { return m_expectedSamples; }

  // The output: a ring buffer (bytes), or a block queue (one block per payload).
  void SetRingOutput(engine::CRingBuffer* ring);
  void SetBlockOutput(engine::CBlockQueue* queue);

  // Also read by the decode thread when the decoder's output is opened.
  int GetPayloadType() const { return m_payloadType.load(std::memory_order_relaxed); }
  const RtpStatistics& GetStatistics() const { return m_stats; }
  // The statistics record without the rate, which the source adds.
  void GetStreamStats(CStreamStats* stats) const;

  // One payload that passed the data socket's checks.
  void OnMediaPacket(const uint8_t* payload, size_t length, uint32_t timestamp, uint16_t sequence,
                     int payloadType, bool marker);

  // The sockets, for tests and diagnostics; null before Open.
  CRtpDataSocket* DataSocket() const { return m_dataSocket.get(); }
  CRtpControlSocket* ControlSocket() const { return m_controlSocket.get(); }

 private:
  void ResetStatistics();
  // False when the packet is one the test settings drop.
  bool PassesTestDrop(uint32_t timestamp, uint16_t sequence);
  void CountLoss(uint32_t timestamp, uint16_t sequence);
  void Deliver(const uint8_t* payload, size_t length, uint32_t timestamp, uint16_t sequence, bool marker);
  void OpenLog();
  void CloseLog();

  unsigned m_dataPort = 0;
  std::unique_ptr<CRtpDataSocket> m_dataSocket;
  std::unique_ptr<CRtpControlSocket> m_controlSocket;
  engine::CRingBuffer* m_ring = nullptr;
  CRtpSessionOwner* const m_owner;
  std::atomic<int> m_payloadType{0};
  uint32_t m_sampleRate = kRtpDefaultSampleRate;
  int32_t m_expectedSamples = 0;
  int32_t m_expectedBytes = 0;
  RtpStatistics m_stats;
  bool m_running = false;
  bool m_prebufferPending = false;
  bool m_firstPacket = false;
  bool m_lossWarned = false;
  engine::CBlockQueue* m_blockOutput = nullptr;
  std::string m_serverAddress;
  uint32_t m_serverInet = 0;  // m_serverAddress in network order, when m_serverKnown
  bool m_serverKnown = false;
};

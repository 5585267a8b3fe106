#include "net/rtp_session.h"

#include <cstring>

#include "engine/block_queue.h"
#include "engine/queue_block.h"
#include "engine/ring_buffer.h"
#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "net/net_errors.h"
#include "net/rtp_sockets.h"
#include "platform/safe_files.h"
#include "platform/winsock.h"

namespace {

// Process-wide: read by every new session, used by one session at a time.
struct RtpTestSettings {
  int dropGap = 1;
  int dropFrequency = 0;
  int enableLogging = 0;
  int dropCounter = 0;  // packets still to drop
  std::FILE* log = nullptr;
};

RtpTestSettings g_rtp;

constexpr const char* kSection = "Settings";

}  // namespace

CRtpSession::CRtpSession(CRtpSessionOwner* owner, unsigned dataPort) : m_dataPort(dataPort), m_owner(owner) {
  const CAppProfile& profile = CAppProfile::Program();
  g_rtp.dropGap = profile.GetProfileInt(kSection, "Drop Gap", 1);
  g_rtp.dropFrequency = profile.GetProfileInt(kSection, "Drop Frequency", 0);
  g_rtp.enableLogging = profile.GetProfileInt(kSection, "Enable Logging", 0);
  g_rtp.dropCounter = 0;
}

CRtpSession::~CRtpSession() {
  Stop();
  m_dataSocket.reset();
  m_controlSocket.reset();
}

int CRtpSession::Open() {
  m_dataSocket.reset();
  m_controlSocket.reset();
  ResetStatistics();
  auto data = std::make_unique<CRtpDataSocket>(this);
  auto control = std::make_unique<CRtpControlSocket>(this);
  // Either port taken by another program (or another session) fails the open, so that the
  // source can report it instead of waiting for packets that go elsewhere.
  if (!data->Create(m_dataPort) || !control->Create(m_dataPort + 1)) return 0;
  m_dataSocket = std::move(data);
  m_controlSocket = std::move(control);
  return 1;
}

void CRtpSession::ResetStatistics() { m_stats = RtpStatistics{}; }

void CRtpSession::GetStreamStats(CStreamStats* stats) const {
  if (stats == nullptr) return;
  const uint32_t rate = stats->rateKbps;
  *stats = CStreamStats{m_stats.packetsReceived, m_stats.bytesReceived, m_stats.packetsLost,   m_stats.largestGap,
                        m_stats.packetsRecovered, m_stats.firstTimestamp, m_stats.latestTimestamp, m_stats.firstSequence,
                        m_stats.latestSequence,  rate};
}

void CRtpSession::Start() {
  m_firstPacket = true;
  m_prebufferPending = false;
  m_running = true;
  m_expectedSamples = -1;
  m_expectedBytes = -1;
  ResetStatistics();
  if (g_rtp.enableLogging) OpenLog();
}

void CRtpSession::Stop() {
  m_prebufferPending = false;
  m_running = false;
  if (g_rtp.enableLogging) CloseLog();
}

void CRtpSession::OpenLog() {
  CloseLog();
  std::string folder;
  if (!foundation::GetUserDir(folder)) return;
  // A log that cannot be opened leaves logging off for this run of the session.
  g_rtp.log = platform::OpenStreamForWriting(folder + kRtpLogName, platform::WriteOpen::kCreateOrTruncate, "wb");
}

void CRtpSession::CloseLog() {
  if (g_rtp.log) std::fclose(g_rtp.log);
  g_rtp.log = nullptr;
}

void CRtpSession::SetServerAddress(const std::string& dotted) {
  m_serverAddress = dotted;
  // Parsed once here, so that each datagram's sender is checked without formatting its address.
  m_serverInet = platform::winsock::inet_addr(dotted.c_str());
  m_serverKnown = m_serverInet != platform::winsock::WS_INADDR_NONE;
}

void CRtpSession::SetRingOutput(engine::CRingBuffer* ring) {
  m_ring = ring;
  m_blockOutput = nullptr;
}

void CRtpSession::SetBlockOutput(engine::CBlockQueue* queue) {
  m_ring = queue;
  m_blockOutput = queue;
}

bool CRtpSession::PassesTestDrop(uint32_t timestamp, uint16_t sequence) {
  if (g_rtp.dropCounter >= 1) {
    g_rtp.dropCounter--;
    return false;
  }
  const int frequency = g_rtp.dropFrequency;
  if (frequency > 0 && timestamp != 0 && sequence != 0 && sequence % static_cast<unsigned>(frequency) == 0) {
    g_rtp.dropCounter = g_rtp.dropGap - 1;
    return false;
  }
  return true;
}

void CRtpSession::CountLoss(uint32_t timestamp, uint16_t sequence) {
  if (timestamp != 0 && sequence != 0) {
    const int32_t gap = static_cast<int32_t>(uint32_t{sequence} - m_stats.expectedNext);
    if (gap > 0) {
      m_stats.packetsLost += static_cast<uint32_t>(gap);
      if (static_cast<uint32_t>(gap) > m_stats.largestGap) m_stats.largestGap = static_cast<uint32_t>(gap);
      // Tested only when a new gap arrives: a ratio that merely stays high reports nothing.
      if (m_stats.packetsReceived > 40 && !m_lossWarned && m_stats.packetsReceived / 10 < m_stats.packetsLost) {
        m_lossWarned = true;
        if (m_owner) m_owner->OnError(net::kErrCongestion);
      }
    }
  }
  // After every packet, whatever the gap: a late packet makes the next in-order one count again,
  // and 65535 followed by 0 is no loss.
  m_stats.expectedNext = uint32_t{sequence} + 1;
}

void CRtpSession::OnMediaPacket(const uint8_t* payload, size_t length, uint32_t timestamp, uint16_t sequence,
                                int payloadType, bool marker) {
  m_stats.latestTimestamp = timestamp;
  m_stats.latestSequence = sequence;
  m_payloadType.store(payloadType, std::memory_order_relaxed);
  if (m_ring == nullptr || !m_running) return;
  if (m_owner) m_owner->SetWaitingForServer(0);
  if (!PassesTestDrop(timestamp, sequence)) return;

  m_stats.packetsReceived++;
  m_stats.bytesReceived += static_cast<uint32_t>(length);
  if (!m_stats.firstSeen) {
    m_stats.firstSeen = true;
    m_stats.expectedNext = sequence;
    m_stats.firstSequence = sequence;
    m_stats.firstTimestamp = timestamp;
  }
  CountLoss(timestamp, sequence);

  bool ends = false;
  if (m_firstPacket) {
    m_firstPacket = false;
    m_prebufferPending = true;
    if (m_owner) m_owner->OnCollecting();
  } else {
    ends = marker;
  }
  Deliver(payload, length, timestamp, sequence, marker);
  // The end is set once the last payload is in the output, so that the consumer never finds
  // the output drained before it.
  if (ends) {
    m_ring->SetEndOfData(true);
    if (m_owner) m_owner->OnStreamEnd();
  }

  if (m_prebufferPending && m_stats.bytesReceived >= (m_owner ? m_owner->GetPrebufferBytes() : 0)) {
    m_prebufferPending = false;
    if (m_owner) m_owner->OnPlaying();
  } else if (m_ring && m_ring->IsEndOfData()) {
    m_prebufferPending = false;
    if (m_owner) m_owner->OnPlaying();
  }
}

void CRtpSession::Deliver(const uint8_t* payload, size_t length, uint32_t timestamp, uint16_t sequence, bool marker) {
  if (m_blockOutput) {
    // A packet without audio goes in only to end the stream, once: empty blocks count for no
    // bytes, so the queue never fills with them, and a server sending nothing but empty
    // packets would grow it without bound while the stream waits for its first bytes.
    if (length == 0 && (!marker || m_blockOutput->IsEndOfData())) return;
    if (m_blockOutput->GetReadable() + length > kLargestRtpBacklogBytes ||
        m_blockOutput->GetBlockCount() >= kLargestRtpBacklogPackets)
      return;
    std::shared_ptr<engine::CQueueBlock> block = engine::CQueueBlock::New(length);
    if (!block) return;  // out of memory: the packet is lost
    if (length > 0) std::memcpy(block->GetData(), payload, length);
    block->SetLength(length);
    if (marker) block->SetEndOfStream();
    const uint32_t relative = timestamp - m_stats.firstTimestamp;
    block->SetPacketTiming(relative, m_sampleRate, sequence);
    m_blockOutput->AppendBlock(std::move(block));
    if (g_rtp.log)
      std::fprintf(g_rtp.log, "%d %d %d \r\n", static_cast<int>(sequence), static_cast<int>(relative),
                   static_cast<int>(m_sampleRate));
    return;
  }
  uint8_t* span = m_ring->ReserveWrite(length);
  if (span == nullptr) return;  // no room: the packet is dropped
  if (length > 0) std::memcpy(span, payload, length);
  m_ring->CommitWrite(length);
}

// The RTP receiver against packets the test delivery server sends on loopback. What the session
// should count is worked out by a model of the receiver written here from the rules (sequence
// checks of RFC 1889 appendix A.1, test drops, gaps, the congestion warning), never read back
// from the session.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/block_queue.h"
#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "net/rtp_session.h"
#include "net/rtp_sockets.h"
#include "net/rtp_source_table.h"
#include "support/free_udp_port.h"
#include "support/registry_sandbox.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/socket_test_support.h"

namespace {

using namespace nettest;

// One datagram of a script: an RTP packet described by its fields, or bytes as they are.
struct Packet {
  // Written to the script as it stands; InOrder already masks it to 16 bits, and the model reads
  // it through a uint16_t cast in Accepts.
  int seq = 0;
  uint32_t ts = 0;
  // The one source of every helper here unless a case passes another, so packets from InOrder,
  // Invalid and Packet{} share a sequence state in the session.
  uint32_t ssrc = 0x51A7E;
  bool marker = false;
  int size = 16;
  // Fields that make a packet the receiver must drop, or headers it must step over.
  std::string extra;  // further JSON members, e.g. "\"padding\": true"
  bool valid = true;  // false: the receiver must drop it before looking at its sequence
  // csrc is the CSRC count written to the header; ext of -1 writes no "ext" member at all (ToJson
  // skips negative values).
  int csrc = 0;
  int ext = -1;
};

// One JSON object per packet, joined by ",\n"; extra is pasted in raw, so it must already be
// well-formed members, and valid is never written because only the model reads it.
std::string ToJson(const std::vector<Packet>& packets) {
  std::ostringstream out;
  out << "[";
  for (size_t i = 0; i < packets.size(); ++i) {
    const Packet& p = packets[i];
    out << (i ? ",\n" : "") << "{\"seq\": " << p.seq << ", \"ts\": " << p.ts << ", \"ssrc\": " << p.ssrc
        << ", \"marker\": " << (p.marker ? "true" : "false") << ", \"size\": " << p.size << ", \"csrc\": " << p.csrc;
    if (p.ext >= 0) out << ", \"ext\": " << p.ext;
    if (!p.extra.empty()) out << ", " << p.extra;
    out << "}";
  }
  out << "]";
  return out.str();
}

// The payload the server puts in a packet of size bytes.
std::vector<uint8_t> Pattern(int size) {
  // Byte i is (i * 7 + 3) % 251, so a 16-byte payload begins 3, 10, 17; the script test and the
  // ring test compare delivered bytes against this.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + 3) % 251);
  return bytes;
}

// Packets first..last in order, timestamps 1152 apart, all of one source.
std::vector<Packet> InOrder(int first, int last, uint32_t ssrc = 0x51A7E) {
  std::vector<Packet> packets;
  for (int seq = first; seq <= last; ++seq) {
    Packet p;
    p.seq = seq & 0xFFFF;
    // The timestamp uses the unmasked number, so InOrder(65536, 65560) sends sequence 0..24 with
    // timestamps that keep rising past the wrap.
    p.ts = 1000 + static_cast<uint32_t>(seq) * 1152;
    p.ssrc = ssrc;
    packets.push_back(p);
  }
  return packets;
}

// Takes a by value, so both operands stay usable and chains such as a + b + c build one new
// vector.
std::vector<Packet> operator+(std::vector<Packet> a, const std::vector<Packet>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Numbered as the next packet in order, so that only the header checks can drop it.
Packet Invalid(const std::string& extra, int size = 16) {
  // Sequence 4 is the number the receiver expects after InOrder(1, 3), so a sequence check alone
  // would accept it; Malformed then sends a real 4, which is counted only if every invalid one was
  // dropped.
  Packet p;
  p.seq = 4;
  p.ts = 1000 + 4 * 1152;
  p.extra = extra;
  p.size = size;
  p.valid = false;
  return p;
}

// ---- The model -------------------------------------------------------------------------------

struct Expected {
  uint32_t received = 0, bytes = 0, lost = 0, largestGap = 0, firstTs = 0, latestTs = 0, firstSeq = 0,
           latestSeq = 0;
  int warnings = 0, collecting = 0, streamEnds = 0;
  std::vector<int> delivered;  // sequence numbers handed to the output, in order
};

// A receiver written from the rules: it takes the same packets in the same order as the session
// and predicts its statistics, owner callbacks and delivered sequences.
class ReceiverModel {
 public:
  ReceiverModel(int dropFrequency, int dropGap) : m_frequency(dropFrequency), m_gap(dropGap) {}

  // Counters restart but warnings, collecting, stream ends and the delivered list carry over,
  // because the owner and the queue keep them across Start; source, probation and sequence state
  // also carry over, so a source that passed probation before Start is not put on probation again.
  void Start() {
    Expected fresh;
    fresh.warnings = m_out.warnings;
    fresh.collecting = m_out.collecting;
    fresh.streamEnds = m_out.streamEnds;
    fresh.delivered = m_out.delivered;
    m_out = fresh;
    m_running = true;
    m_first = true;
    m_seen = false;
    m_warned = false;
  }

  void Receive(const Packet& p) {
    if (!p.valid) return;
    // A new source resets probation to 2 with m_max 0: for the first source, packet 1 matches
    // m_max + 1 but leaves probation at 1 and is dropped, and packet 2 is the first accepted; a
    // second source starting at 11 fails the m_max + 1 test and loses its first packet the same
    // way.
    if (!m_ssrc || *m_ssrc != p.ssrc) {
      m_ssrc = p.ssrc;
      m_probation = 2;
      m_max = 0;
    }
    if (!Accepts(static_cast<uint16_t>(p.seq))) return;
    m_out.latestTs = p.ts;
    m_out.latestSeq = static_cast<uint32_t>(p.seq);
    // Before Start only the latest timestamp and sequence move, which is what the early packets of
    // a case check.
    if (!m_running) return;
    if (m_dropLeft > 0) {
      --m_dropLeft;
      return;
    }
    // A nonzero sequence that is a multiple of the frequency starts a drop of m_gap packets,
    // itself included: with 100 and 3, packets 100..102 are dropped and 103 arrives with a gap of
    // 3, and the same at 200..202.
    if (m_frequency > 0 && p.ts && p.seq && p.seq % m_frequency == 0) {
      m_dropLeft = m_gap - 1;
      return;
    }
    ++m_out.received;
    m_out.bytes += static_cast<uint32_t>(p.size);
    if (!m_seen) {
      m_seen = true;
      m_next = static_cast<int64_t>(p.seq);
      m_out.firstSeq = static_cast<uint32_t>(p.seq);
      m_out.firstTs = p.ts;
    }
    // Packets whose sequence or timestamp is zero skip the gap check; after a wrap, seq 0 adds no
    // loss and m_next becomes 1, so seq 1 has a gap of 0.
    if (p.ts && p.seq) {
      int64_t gap = p.seq - m_next;
      // Only forward gaps count, and m_next always follows the last packet: in Reordered, 12 after
      // 10 and then 13 after the late 11 each count a gap of one.
      if (gap > 0) {
        m_out.lost += static_cast<uint32_t>(gap);
        m_out.largestGap = std::max(m_out.largestGap, static_cast<uint32_t>(gap));
        // The check runs only when a gap arrives, at most once per Start, and needs more than 40
        // received: in Gapped(41, 47, 60), 47 is the 41st received with 5 lost and 41 / 10 = 4 <
        // 5; in Gapped(40, 51, 90), 51 is only the 40th, and later packets bring no gap to check
        // again.
        if (m_out.received > 40 && !m_warned && m_out.received / 10 < m_out.lost) {
          m_warned = true;
          ++m_out.warnings;
        }
      }
    }
    m_next = p.seq + 1;
    // The first delivered packet after Start reports collecting and never ends the stream, even
    // with a marker; every later marker counts one end.
    if (m_first) {
      m_first = false;
      ++m_out.collecting;
    } else if (p.marker) {
      ++m_out.streamEnds;
    }
    m_out.delivered.push_back(p.seq);
  }

  const Expected& Out() const { return m_out; }

 private:
  // RFC 1889 appendix A.1, with MIN_SEQUENTIAL 2, MAX_DROPOUT 3000, MAX_MISORDER 100.
  bool Accepts(uint16_t seq) {
    // Probation needs consecutive numbers: a mismatch restarts it at 1 with that packet as m_max,
    // so the very next consecutive packet is accepted.
    if (m_probation > 0) {
      if (seq == m_max + 1) {
        m_max = seq;
        if (--m_probation == 0) {
          // 65537 lies outside 16 bits, so no sequence matches it until a big jump stores a real
          // value.
          m_bad = 65537;
          return true;
        }
      } else {
        m_probation = 1;
        m_max = seq;
      }
      return false;
    }
    // Distance forward modulo 65536: 65535 to 0 gives 1, so a wrap advances m_max like any small
    // step.
    const int delta = (seq - m_max + 65536) % 65536;
    if (delta < 3000) {
      m_max = seq;
    } else if (delta <= 65536 - 100) {
      if (seq != m_bad) {
        m_bad = (seq + 1) % 65536;
        return false;
      }
      m_max = seq;
      m_bad = 65537;
    }
    return true;
  }

  int m_frequency, m_gap;
  std::optional<uint32_t> m_ssrc;
  int m_probation = 2;
  int m_max = 0;
  int m_bad = 65537;
  bool m_running = false, m_first = false, m_seen = false, m_warned = false;
  int m_dropLeft = 0;
  // Signed and wider than a sequence, so a late packet yields a negative gap instead of wrapping.
  int64_t m_next = 0;
  Expected m_out;
};

// ---- The receiver under test ------------------------------------------------------------------

class RecordingOwner : public CRtpSessionOwner {
 public:
  // Counts only the calls that clear the waiting flag.
  void SetWaitingForServer(int flag) override { waitingCleared += flag == 0; }
  void OnCollecting() override { ++collecting; }
  void OnPlaying() override { ++playing; }
  void OnStreamEnd() override { ++streamEnds; }
  void OnError(int code) override { errors.push_back(code); }
  // The threshold the session asks for before it reports playing; PrebufferAndEndOfData lowers it
  // and raises it.
  uint32_t GetPrebufferBytes() override { return prebuffer; }

  int waitingCleared = 0, collecting = 0, playing = 0, streamEnds = 0;
  std::vector<int> errors;
  uint32_t prebuffer = 100;
};

// Sends the packets from the test server's script sender and waits until the session has read
// every datagram that reached its sockets.
void Send(CRtpSession& session, const std::vector<Packet>& packets, const std::string& from = "127.0.0.1") {
  // Each call writes a new numbered script, so scripts from earlier sends in the same run are not
  // overwritten.
  static int count = 0;
  const fs::path script = TempDir() / ("rtp_" + std::to_string(++count) + ".json");
  std::ofstream(script) << ToJson(packets);
  RunResult run = RunProgram(Python(), {ServerScript(), "--send-rtp", script.string(), "--to",
                                        std::to_string(session.GetDataPort()), "--from", from});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  // The sender prints one line, "sent N", with N the number of datagrams in the script.
  EXPECT_EQ(run.lines[0], "sent " + std::to_string(packets.size()));
  // Loopback has queued every datagram once the sender returned; the session reads one per
  // notification, so the sockets are empty once everything was handled.
  auto empty = [&] {
    // Both sockets are checked because some scripts send to the control socket; with a zero
    // timeout, poll returns 0 only when neither has a datagram waiting.
    pollfd fds[2] = {{session.DataSocket()->Handle(), POLLIN, 0}, {session.ControlSocket()->Handle(), POLLIN, 0}};
    return ::poll(fds, 2, 0) == 0;
  };
  ASSERT_TRUE(PumpUntil(empty, 10000));
}

// Opens the session on a free pair of ports (data and control).
bool OpenOnFreePorts(CRtpSession& session) {
  // FreeUdpPortPair returns 0 when it finds no pair, and a failed Open moves on to another pair,
  // up to 20 times.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const unsigned port = testsupport::FreeUdpPortPair();
    if (port == 0) continue;
    session.SetDataPort(port);
    if (session.Open()) return true;
  }
  return false;
}

// Members are destroyed in reverse order, so the session goes first while the queue, owner and
// sandboxed registry it points to still exist.
struct Harness {
  testsupport::RegistrySandbox registry;
  RecordingOwner owner;
  engine::CBlockQueue queue{1 << 20, nullptr, nullptr};
  std::unique_ptr<CRtpSession> session;

  // Only values that differ from the model's defaults, 0 and 1, are written, and they go into the
  // sandboxed profile before the session is constructed.
  explicit Harness(int dropFrequency = 0, int dropGap = 1) {
    if (dropFrequency) CAppProfile::Program().WriteProfileInt("Settings", "Drop Frequency", dropFrequency);
    if (dropGap != 1) CAppProfile::Program().WriteProfileInt("Settings", "Drop Gap", dropGap);
    session = std::make_unique<CRtpSession>(&owner);
    session->SetServerAddress("127.0.0.1");
    session->SetBlockOutput(&queue);
  }

  // Drains the queue, so each call returns only the blocks queued since the previous one;
  // payloads, when asked for, are copied in the same order.
  std::vector<int> DeliveredSequences(std::vector<std::vector<uint8_t>>* payloads = nullptr) {
    std::vector<int> sequences;
    while (auto block = queue.TakeBlock()) {
      sequences.push_back(static_cast<int>(block->GetSequenceNumber()));
      if (payloads) payloads->emplace_back(block->GetData(), block->GetData() + block->GetLength());
    }
    return sequences;
  }
};

void ExpectStatistics(const RtpStatistics& got, const Expected& want) {
  EXPECT_EQ(got.packetsReceived, want.received);
  EXPECT_EQ(got.bytesReceived, want.bytes);
  EXPECT_EQ(got.packetsLost, want.lost);
  EXPECT_EQ(got.largestGap, want.largestGap);
  // No case sends anything that could be recovered, so a nonzero count is always a failure.
  EXPECT_EQ(got.packetsRecovered, 0u);
  EXPECT_EQ(got.firstTimestamp, want.firstTs);
  EXPECT_EQ(got.latestTimestamp, want.latestTs);
  EXPECT_EQ(got.firstSequence, want.firstSeq);
  EXPECT_EQ(got.latestSequence, want.latestSeq);
}

struct ScriptCase {
  const char* name;
  // The existing comment aside, early packets also pass probation, so the stream that follows
  // after Start starts counting at its first packet.
  std::vector<Packet> early;  // before Start: only the latest values may change
  std::vector<Packet> stream;
  bool warns;                 // what the rules say; the model must agree
  int dropFrequency = 0;
  int dropGap = 1;
};

// The numbers between upTo and jumpTo are never sent: Gapped(41, 47, 60) skips 42..46, a gap of
// five.
std::vector<Packet> Gapped(int upTo, int jumpTo, int then) { return InOrder(1, upTo) + InOrder(jumpTo, then); }

// Packet 1 is on probation, so packet 2 is the first the session sees.
std::vector<Packet> WithMarkers(std::vector<Packet> packets) {
  // Index 1 is sequence 2, the first packet past probation, so this marker falls on the packet
  // that reports collecting.
  packets[1].marker = true;
  packets.back().marker = true;
  return packets;
}

std::vector<Packet> Headers() {
  std::vector<Packet> packets = InOrder(1, 6);
  packets[2].csrc = 3;
  packets[3].ext = 2;
  packets[4].csrc = 15;
  packets[4].ext = 0;
  return packets;
}

// Every invalid datagram comes between the real 3 and the real 4, so a header check that let one
// through would change the statistics or the delivered list.
std::vector<Packet> Malformed() {
  std::vector<Packet> packets = InOrder(1, 3);
  for (const Packet& bad : {Invalid("\"padding\": true"), Invalid("\"version\": 1"), Invalid("\"second\": 200"),
                            Invalid("\"second\": 201"), Invalid("\"second\": 202"), Invalid("\"second\": 203"),
                            Invalid("\"second\": 204"), Invalid("\"raw\": \"8064000400000001000000\""),
                            Invalid("\"csrc_count\": 4", 12), Invalid("\"ext\": 0, \"ext_words\": 3", 8),
                            Invalid("\"raw\": \"906400040000000100051a7e\""), Invalid("", 9000)})
    packets.push_back(bad);
  return packets + InOrder(4, 6);
}

std::vector<Packet> Reordered() {
  std::vector<Packet> packets = InOrder(1, 10);
  // The trace of these through the model: 11 and 14 arrive late, the second 13 is a duplicate, and
  // all pass Accepts as within 100 behind the highest.
  for (int seq : {12, 11, 13, 13, 15, 14, 16}) packets.push_back(InOrder(seq, seq)[0]);
  return packets;
}

const std::vector<ScriptCase>& Cases() {
  static const std::vector<ScriptCase> cases = {
      {"Clean", {}, InOrder(1, 60), false},
      // Packet 1 is on probation: 2..41 are 40 received, and 47 is the 41st with a gap of 5.
      {"GapOfFiveOnThe41stReports", {}, Gapped(41, 47, 60), true},
      {"GapOfTenOnThe40thNeverReports", {}, Gapped(40, 51, 90), false},
      {"LaterGapsAfterTheWarningReportNothingMore", {}, Gapped(41, 47, 60) + InOrder(80, 90) + InOrder(120, 130), true},
      {"SequenceWrapIsNoLoss", {}, InOrder(65500, 65535) + InOrder(65536, 65560), false},
      {"ReorderedAndDuplicated", {}, Reordered(), false},
      {"NewSourceStartsOnProbation", {}, InOrder(1, 10) + InOrder(11, 20, 0xB0B), false},
      {"CsrcAndExtensionHeaders", {}, Headers(), false},
      {"MalformedDatagramsAreDropped", {}, Malformed(), false},
      {"DropFrequency100DropGap3", {}, InOrder(1, 210), false, 100, 3},
      {"PacketsBeforeStartChangeOnlyTheLatestValues", InOrder(1, 5), InOrder(6, 20), false},
      {"MarkerOnTheFirstPacketDoesNotEnd", {}, WithMarkers(InOrder(1, 8)), false},
  };
  return cases;
}

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class RtpScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(RtpScripts, StatisticsAndWarningFollowTheModel) {
  const ScriptCase& c = GetParam();
  Harness h(c.dropFrequency, c.dropGap);
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  ReceiverModel model(c.dropFrequency, c.dropGap);

  if (!c.early.empty()) {
    Send(*h.session, c.early);
    for (const Packet& p : c.early) model.Receive(p);
    ExpectStatistics(h.session->GetStatistics(), model.Out());
    EXPECT_EQ(h.session->GetStatistics().packetsReceived, 0u);
    EXPECT_NE(h.session->GetStatistics().latestSequence, 0u);
  }
  h.session->Start();
  model.Start();
  Send(*h.session, c.stream);
  for (const Packet& p : c.stream) model.Receive(p);

  const Expected& want = model.Out();
  // The table's warns column checks the model itself, so a model change that moves the warning
  // shows up here before the session is blamed.
  EXPECT_EQ(want.warnings, c.warns ? 1 : 0) << "the model disagrees with the case's table";
  ExpectStatistics(h.session->GetStatistics(), want);
  CStreamStats record;
  record.rateKbps = 20;
  h.session->GetStreamStats(&record);
  // The record's ten values in order; the tenth is the rate the caller set, which GetStreamStats
  // leaves as it was.
  EXPECT_EQ(record.Values(), (std::array<uint32_t, 10>{want.received, want.bytes, want.lost, want.largestGap, 0,
                                                        want.firstTs, want.latestTs, want.firstSeq, want.latestSeq, 20}))
      << "the record's order, with the rate the source put in";
  // Each warning the model predicts must reach the owner as exactly one error -53, and nothing
  // else may be reported.
  EXPECT_EQ(h.owner.errors, std::vector<int>(static_cast<size_t>(want.warnings), -53));
  EXPECT_EQ(h.owner.collecting, want.collecting);
  EXPECT_EQ(h.owner.streamEnds, want.streamEnds);
  std::vector<std::vector<uint8_t>> payloads;
  EXPECT_EQ(h.DeliveredSequences(&payloads), want.delivered);
  // Only valid 16-byte packets are ever delivered in these scripts; the 9000-byte one is invalid
  // and never reaches the queue.
  for (const auto& payload : payloads) EXPECT_EQ(payload, Pattern(16)) << "the payload starts after the headers";
}

INSTANTIATE_TEST_SUITE_P(Scripts, RtpScripts, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtpSession, PacketsFromAnotherHostAreDropped) {
  Harness h;
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  // Datagrams from another address never reach the sequence check, so the later ones from the
  // server start on probation: 21 is dropped and 22..30 make 9.
  Send(*h.session, InOrder(1, 20), "127.0.0.2");
  ExpectStatistics(h.session->GetStatistics(), Expected{});
  EXPECT_TRUE(h.DeliveredSequences().empty());
  Send(*h.session, InOrder(21, 30));
  EXPECT_EQ(h.session->GetStatistics().packetsReceived, 9u) << "the server's own packets still count";
}

TEST(RtpSession, ControlPortDatagramsAreReadAndIgnored) {
  Harness h;
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  std::vector<Packet> control = InOrder(1, 5);
  for (Packet& p : control) p.extra = "\"port_offset\": 1";
  // Send also waits for the control socket to be empty, so these have been read by the time the
  // statistics are checked.
  Send(*h.session, control);
  ExpectStatistics(h.session->GetStatistics(), Expected{});
}

TEST(RtpSession, APortInUseFailsTheOpen) {
  testsupport::RegistrySandbox registry;
  RecordingOwner owner;
  CRtpSession probe(&owner);
  ASSERT_TRUE(OpenOnFreePorts(probe));
  const unsigned port = probe.GetDataPort();
  // The probe keeps both ports: a second session on either of them must fail.
  CRtpSession onData(&owner, port);
  // Open returns zero on failure, as OpenOnFreePorts reads it; the constructor's second argument
  // is the data port.
  EXPECT_EQ(onData.Open(), 0);
  CRtpSession onControl(&owner, port - 1);
  EXPECT_EQ(onControl.Open(), 0);
}

TEST(RtpSession, PrebufferAndEndOfData) {
  Harness h;
  h.owner.prebuffer = 16 * 4;
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  // Packet 1 is on probation, so 2 and 3 bring 32 bytes; after 4..6 there are 80, past the 64
  // needed.
  Send(*h.session, InOrder(1, 3));
  EXPECT_EQ(h.owner.playing, 0) << "two payloads of 16 bytes are below 64";
  Send(*h.session, InOrder(4, 6));
  EXPECT_EQ(h.owner.playing, 1);

  // A stream that ends before the threshold still reaches playing.
  h.session->Stop();
  h.queue.Reset();
  h.owner.prebuffer = 1 << 20;
  // The source and its sequence state survive Stop and Start, so 7 needs no probation and is the
  // first delivered.
  h.session->Start();
  std::vector<Packet> shortStream = InOrder(7, 9);
  shortStream.back().marker = true;
  Send(*h.session, shortStream);
  EXPECT_EQ(h.owner.streamEnds, 1);
  EXPECT_TRUE(h.queue.IsEndOfData());
  EXPECT_EQ(h.owner.playing, 2);
  std::vector<int> delivered = h.DeliveredSequences();
  EXPECT_EQ(delivered, (std::vector<int>{7, 8, 9})) << "the last payload is in the queue before the end";
}

TEST(RtpSession, RingOutputTakesPayloadBytesAndDropsWhatDoesNotFit) {
  Harness h;
  // 40 bytes hold two 16-byte payloads; a third would need 48, so packets 4 and 5 are counted but
  // their bytes are dropped.
  engine::CRingBuffer ring(40, nullptr, nullptr);
  h.session->SetRingOutput(&ring);
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  Send(*h.session, InOrder(1, 5));
  EXPECT_EQ(h.session->GetStatistics().packetsReceived, 4u);
  ASSERT_EQ(ring.GetReadable(), 32u) << "two payloads fit, the others found no room";
  const uint8_t* bytes = ring.ReserveRead(32);
  ASSERT_NE(bytes, nullptr);
  std::vector<uint8_t> expected = Pattern(16);
  expected.insert(expected.end(), expected.begin(), expected.end());
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 32), expected);
  ring.CommitRead(32);
  EXPECT_TRUE(h.DeliveredSequences().empty()) << "the block queue is no longer the output";
}

TEST(RtpSession, BlocksCarryTimingRelativeToTheFirstPacket) {
  Harness h;
  h.session->SetSampleRate(44100);
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  Send(*h.session, InOrder(1, 4));
  std::vector<uint32_t> timestamps;
  while (auto block = h.queue.TakeBlock()) {
    EXPECT_TRUE(block->HasPacketTiming());
    EXPECT_EQ(block->GetSampleRate(), 44100u);
    timestamps.push_back(block->GetTimestamp());
  }
  // Timestamps count from the first delivered packet, seq 2: sequences 2, 3, 4 have wire
  // timestamps 1000 + seq × 1152, so they become 0, 1152 and 2304.
  EXPECT_EQ(timestamps, (std::vector<uint32_t>{0, 1152, 2304}));
}

// Packets without audio take no place in the queue, however many come; one that ends the
// stream goes in once.
TEST(RtpSession, EmptyPacketsOnlyEndTheStream) {
  Harness h;
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  std::vector<Packet> empty = InOrder(5, 30);
  for (Packet& p : empty) p.size = 0;
  Send(*h.session, InOrder(1, 4) + empty + InOrder(31, 32));
  // 1 is on probation and 5..30 carry no audio, so only the packets with payload reach the queue.
  EXPECT_EQ(h.DeliveredSequences(), (std::vector<int>{2, 3, 4, 31, 32}));

  std::vector<Packet> ends = InOrder(33, 35);
  // All three carry a marker, but once 33 has ended the stream, 34 and 35 add no block.
  for (Packet& p : ends) p.size = 0, p.marker = true;
  Send(*h.session, ends);
  EXPECT_TRUE(h.queue.IsEndOfData());
  EXPECT_EQ(h.DeliveredSequences(), (std::vector<int>{33})) << "the end goes in once";
}

// A server that sends faster than the stream plays fills the queue up to the backlog bound, in
// bytes or in packets, and no further; once the consumer took blocks there is room again.
TEST(RtpSession, TheBacklogIsBounded) {
  struct Case {
    const char* name;
    size_t payload;
    size_t packets;
    size_t kept;
  };
  // In the bytes case the count kept is how many 16 KiB payloads fit in the byte bound; in the
  // packets case 500 packets beyond the packet bound are sent.
  for (const Case& c : {Case{"bytes", 16 << 10, 600, kLargestRtpBacklogBytes / (16 << 10)},
                        Case{"packets", 16, kLargestRtpBacklogPackets + 500, kLargestRtpBacklogPackets}}) {
    Harness h;
    ASSERT_TRUE(OpenOnFreePorts(*h.session));
    h.session->Start();
    const std::vector<uint8_t> payload(c.payload, 0x55);
    auto send = [&](size_t count, uint32_t first) {
      for (uint32_t i = first; i < first + count; ++i)
        h.session->OnMediaPacket(payload.data(), payload.size(), i * 1152, static_cast<uint16_t>(i), 14, false);
    };
    send(c.packets, 1);
    EXPECT_EQ(h.queue.GetBlockCount(), c.kept) << c.name;
    EXPECT_EQ(h.session->GetStatistics().packetsReceived, c.packets) << c.name << ": counted, though dropped";
    ASSERT_TRUE(h.queue.TakeBlock()) << c.name;
    send(1, static_cast<uint32_t>(c.packets) + 1);
    EXPECT_EQ(h.queue.GetBlockCount(), c.kept) << c.name << ": room again for one";
  }
}

TEST(RtpSession, LogLinesGoToTheProgramFolder) {
  testsupport::TempFolder program;
  setenv(foundation::kProgramDirVariable, program.Path().c_str(), 1);
  {
    Harness h;
    CAppProfile::Program().WriteProfileInt("Settings", "Enable Logging", 1);
    // The Harness made its session before logging was enabled, so a new session is made after the
    // setting is written.
    h.session = std::make_unique<CRtpSession>(&h.owner);
    h.session->SetServerAddress("127.0.0.1");
    h.session->SetBlockOutput(&h.queue);
    h.session->SetSampleRate(22050);
    ASSERT_TRUE(OpenOnFreePorts(*h.session));
    h.session->Start();
    Send(*h.session, InOrder(1, 3));
    h.session->Stop();
  }
  unsetenv(foundation::kProgramDirVariable);
  std::ifstream log(program.Path() + "RTPLOG.TXT", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // One line per delivered packet: sequence, timestamp relative to the first delivered packet, and
  // the set sample rate, each followed by a space and a CRLF.
  EXPECT_EQ(text, "2 0 22050 \r\n3 1152 22050 \r\n");
}

TEST(RtpSession, ALogThatCannotBeOpenedLeavesLoggingOff) {
  testsupport::TempFolder program;
  // The folder named here does not exist, so the log cannot be created; packets 2 and 3 must still
  // be delivered.
  setenv(foundation::kProgramDirVariable, (program.Path() + "missing/").c_str(), 1);
  Harness h;
  CAppProfile::Program().WriteProfileInt("Settings", "Enable Logging", 1);
  h.session = std::make_unique<CRtpSession>(&h.owner);
  h.session->SetServerAddress("127.0.0.1");
  h.session->SetBlockOutput(&h.queue);
  ASSERT_TRUE(OpenOnFreePorts(*h.session));
  h.session->Start();
  Send(*h.session, InOrder(1, 3));
  EXPECT_EQ(h.DeliveredSequences(), (std::vector<int>{2, 3}));
  h.session->Stop();
  unsetenv(foundation::kProgramDirVariable);
}

TEST(RtpSession, DestroyingTheSocketForgetsItsSource) {
  const size_t before = CRtpSourceTable::Instance().Size();
  {
    Harness h;
    ASSERT_TRUE(OpenOnFreePorts(*h.session));
    // No Start is needed: the source is entered in the table as its packets are read, and the
    // entry must be gone once the harness is destroyed.
    Send(*h.session, InOrder(1, 2, 0xFEED));
    EXPECT_NE(CRtpSourceTable::Instance().Find(0xFEED), nullptr);
  }
  EXPECT_EQ(CRtpSourceTable::Instance().Find(0xFEED), nullptr);
  EXPECT_EQ(CRtpSourceTable::Instance().Size(), before);
}

}  // namespace

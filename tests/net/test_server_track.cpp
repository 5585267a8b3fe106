// The server-track player and its network source in this process against the test delivery
// server on loopback: what they send for each transport operation (read back from the server's
// log), a stream cut off and played again on a new connection, and sessions whose description
// is odd (payloads short or empty, too many items, an unknown image) sent as raw bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/block_queue.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "foundation/player_settings.h"
#include "net/net_audio_source.h"
#include "net/qv_client_socket.h"
#include "net/server_track_player.h"
#include "net/server_wait.h"
#include "support/file_bytes.h"
#include "support/open_files.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/socket_test_support.h"

namespace {

using namespace nettest;

// Bound of every wait: generous, so that a loaded machine (or a sanitizer build) meets it.
constexpr int kWaitMs = 20000;

std::string WelcomeTrack() { return (fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string(); }

// The owner of the player: records its reports (on this thread, except the output's errors,
// which come from the decode thread).
class RecordingService : public engine::CServiceBase {
 public:
  RecordingService() { m_settings.SetProtocol(0); }
  CPlayerSettings* GetSettings() override { return &m_settings; }
  void OnError(engine::CMediaObject*, int code) override {
    std::lock_guard<std::mutex> hold(m_errorsLock);
    errors.push_back(code);
  }
  std::vector<int> Errors() {
    std::lock_guard<std::mutex> hold(m_errorsLock);
    return errors;
  }
  void OnMediaStarted(engine::CMediaObject*) override { ++started; }
  void OnMediaPlaying(engine::CMediaObject*) override { ++playing; }
  void OnMediaStopped(engine::CMediaObject*, int wasPlaying) override { (wasPlaying ? finished : stopped)++; }
  void OnServerMessage(engine::CMediaObject*, const std::string& text) override { messages.push_back(text); }
  void OnStatusText(engine::CMediaObject*, const std::string& text, engine::StatusKind) override { texts.push_back(text); }

  CPlayerSettings m_settings;
  std::mutex m_errorsLock;
  std::vector<int> errors;
  std::atomic<int> started{0};
  std::atomic<int> playing{0};
  std::atomic<int> finished{0};
  std::atomic<int> stopped{0};
  std::vector<std::string> messages;
  std::vector<std::string> texts;  // the status texts, in order
};

std::vector<uint8_t> Frame(uint16_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out = {1, 0, static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
  const uint32_t n = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> Ready(uint32_t duration, uint32_t total, size_t payloadSize) {
  std::vector<uint8_t> payload;
  Put32(payload, 0);
  Put32(payload, duration);
  Put32(payload, total);
  payload.resize(20, 0);
  Put32(payload, 64);                       // rate
  Put32(payload, 32000);                    // sample rate
  payload.push_back(1);                     // channels
  payload.push_back(2);                     // bytes per sample
  payload.resize(payloadSize, 0);
  return Frame(0x1002, payload);
}

std::vector<uint8_t> EmptyDownloadInfo() { return Frame(0x1007, std::vector<uint8_t>(28, 0)); }

std::vector<uint8_t> Item(uint16_t kind, uint16_t key, const std::string& data) {
  std::vector<uint8_t> payload = {static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind),
                                  static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key), 0, 3, 0, 0};
  payload.insert(payload.end(), data.begin(), data.end());
  return Frame(0x1005, payload);
}

std::string WriteRaw(const std::string& name, const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> bytes;
  for (const auto& f : frames) bytes.insert(bytes.end(), f.begin(), f.end());
  const fs::path path = TempDir() / name;
  testsupport::WriteFileBytes(path, bytes);
  return path.string();
}

// The client frames of the server's log: "type payload-hex" per connection, in order.
struct ClientFrame {
  int connection;
  int type;
  std::string payload;
};
std::vector<ClientFrame> ClientFrames(const DeliveryServer& server) {
  std::vector<ClientFrame> frames;
  for (const std::string& line : server.Log()) {
    const size_t type = line.find("\"type\": ");
    const size_t connection = line.find("\"connection\": ");
    const size_t payload = line.find("\"payload\": \"");
    if (type == std::string::npos || connection == std::string::npos || payload == std::string::npos) continue;
    const size_t end = line.find('"', payload + 12);
    frames.push_back({std::atoi(line.c_str() + connection + 14), std::atoi(line.c_str() + type + 8),
                      line.substr(payload + 12, end - payload - 12)});
  }
  return frames;
}

// A source whose stream is linear PCM. No codec id of the wire names it (ids 100 to 105 are the
// coded types), so the format is set here, as a server of raw audio would make it.
class PcmSource : public CNetAudioSource {
 public:
  using CNetAudioSource::CNetAudioSource;
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override {
    const int result = CNetAudioSource::GetSongFileInfo(index, format);
    format->SetCodecType(engine::kCodecLinearPcm);
    return result;
  }
};

class PcmTrackPlayer : public CServerTrackPlayer {
 public:
  explicit PcmTrackPlayer(engine::CServiceBase* owner) : CServerTrackPlayer(owner) {
    m_net = std::make_unique<PcmSource>(this);
    m_source = m_net.get();
  }
};

// The media bytes of the test server's made-up track: (i x 7 + 3) mod 251.
// Where two byte strings first part: the shorter one's length when one begins the other.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
}

std::vector<uint8_t> MadeUpMedia(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
  return bytes;
}

class ServerTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_out = TempDir() / ("track_" + std::to_string(++s_runs) + ".wav");
    setenv("TAVORO_AUDIO", ("wav:" + m_out.string()).c_str(), 1);
    net::SetServerWaitMs(2000);
  }
  void TearDown() override {
    m_player.reset();
    net::SetServerWaitMs(net::kDefaultServerWaitMs);
  }
  CServerTrackPlayer& Player() {
    if (!m_player) m_player = std::make_unique<CServerTrackPlayer>(&m_service);
    return *m_player;
  }
  std::string Locator(const DeliveryServer& server) const { return "qvv://127.0.0.1:" + server.Delivery() + "/1/welcome"; }

  RecordingService m_service;
  std::unique_ptr<CServerTrackPlayer> m_player;
  fs::path m_out;
  static inline int s_runs = 0;
};

TEST_F(ServerTrackTest, TransportSendsTheRequestValues) {
  // A device that plays in real time, so that the transport acts while the track plays.
  setenv("TAVORO_AUDIO", "null", 1);
  // Nothing here waits for a time-out, and on a loaded machine the server can fall silent for
  // longer than the suite's short wait: the stream would count as cut off and reconnect.
  net::SetServerWaitMs(net::kDefaultServerWaitMs);
  // The track lasts 0.74 s: the server spreads it out so that it is still playing when the test
  // stops it, and the seek stays inside it.
  DeliveryServer server({"--track", WelcomeTrack(), "--codec-config", "--frame-bytes", "1024", "--delay", "150"});
  CServerTrackPlayer& player = Player();
  ASSERT_EQ(player.Open(Locator(server)), 0);
  ASSERT_EQ(player.Play(), 0);
  CNetAudioSource* source = player.GetNetSource();
  ASSERT_TRUE(PumpUntil([&] { return player.GetPosition() > 0; }, kWaitMs));
  EXPECT_EQ(player.Pause(), 0);
  EXPECT_EQ(player.Play(), 0);  // resumes
  player.Seek(500);
  ASSERT_TRUE(PumpUntil([&] { return source->GetSocket()->GetPosition() == 500; }, kWaitMs)) << [&] {
    CQVClientSocket* socket = source->GetSocket();
    std::string seen = "position " + std::to_string(socket->GetPosition()) + " state " +
                       std::to_string(static_cast<int>(socket->GetReceiveState())) + " accepting " +
                       std::to_string(socket->IsAccepting()) + " paused for room " +
                       std::to_string(socket->IsPausedForRoom()) + " to read " +
                       std::to_string(socket->GetBytesOfFrameToRead()) + "; the client sent:";
    for (const ClientFrame& f : ClientFrames(server)) seen += " " + std::to_string(f.connection) + "/" + std::to_string(f.type) + ":" + f.payload;
    return seen;
  }();
  ASSERT_TRUE(PumpUntil([&] {
    for (const ClientFrame& f : ClientFrames(server))
      if (f.type == 2 && f.payload == "000001f4") return true;
    return false;
  }, kWaitMs));
  player.Stop();
  ASSERT_TRUE(PumpUntil([&] {
    auto frames = ClientFrames(server);
    return !frames.empty() && frames.back().type == 2 && frames.back().payload == "ffffffff";
  }, kWaitMs));
  std::vector<std::string> requests;
  for (const ClientFrame& f : ClientFrames(server)) requests.push_back(std::to_string(f.type) + ":" + f.payload.substr(0, 8));
  // Connect, ready ack, start at 0 (sent as 1), play at the position the server answered, pause,
  // resume, the seek's stop, start and play at 500 ms, the stop.
  const std::vector<std::string> expected = {"5:", "3:00000001", "2:00000001", "2:ffffffff", "2:fffffffe",
                                             "2:ffffffff", "3:000001f4", "2:000001f4", "2:ffffffff"};
  std::string all;
  for (const std::string& r : requests) all += r + " ";
  ASSERT_GE(requests.size(), expected.size() + 1) << all;
  EXPECT_EQ(requests[0].substr(0, 2), "1:");
  EXPECT_EQ(std::vector<std::string>(requests.begin() + 1, requests.begin() + 1 + static_cast<long>(expected.size())), expected);
}

// A delivery service that cannot be reached (nothing listens at its port, or its server answers
// status 5) is told once; nothing is left to wait for, so no time-out follows that blames a
// firewall for a server that never answered.
TEST_F(ServerTrackTest, AServiceThatCannotBeReachedIsToldOnceWithNothingLeftToWaitFor) {
  for (const bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "the server answers status 5" : "nothing listens");
    std::unique_ptr<DeliveryServer> server;
    std::string locator;
    if (listening) {
      server = std::make_unique<DeliveryServer>(std::vector<std::string>{"--status", "5"});
      locator = Locator(*server);
    } else {
      // The port of a server that has ended: the connection is refused.
      locator = Locator(DeliveryServer({}));
    }
    m_player.reset();
    m_service.errors.clear();
    CServerTrackPlayer& player = Player();
    const int opened = player.Open(locator);
    if (opened == 0) player.Play();
    ASSERT_TRUE(opened != 0 || PumpUntil([&] { return !m_service.Errors().empty(); }, kWaitMs));
    if (opened == 0) {
      EXPECT_EQ(m_service.Errors(), std::vector<int>{-38});
    }
    EXPECT_FALSE(player.IsAwaitingReply()) << "a time-out would follow";
  }
}

TEST_F(ServerTrackTest, ACutStreamStopsAndPlaysAgainOnANewConnectionWithItsItemsKept) {
  struct Cut {
    const char* name;
    std::vector<std::string> script;
    int code;
  };
  const std::vector<Cut> cuts = {
      {"FIN", {"--drop-after-type", "0x100A"}, -49},
      {"RST", {"--drop-after-type", "0x100A", "--reset"}, -49},
      // The server goes idle, or says the rate is exceeded, and keeps the connection open.
      {"status 17", {"--status", "17", "--status-after-type", "0x100A"}, -49},
      {"status 14", {"--status", "14", "--status-after-type", "0x100A"}, -33},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    std::vector<std::string> script = {"--track", WelcomeTrack(), "--codec-config"};
    script.insert(script.end(), cut.script.begin(), cut.script.end());
    DeliveryServer server(script);
    m_player.reset();
    m_service.errors.clear();
    CServerTrackPlayer& player = Player();
    ASSERT_EQ(player.Open(Locator(server)), 0);
    ASSERT_EQ(player.Play(), 0);
    const int stoppedBefore = m_service.stopped.load();
    ASSERT_TRUE(PumpUntil([&] { return m_service.stopped.load() > stoppedBefore; }));
    EXPECT_EQ(m_service.errors, std::vector<int>{cut.code});
    EXPECT_FALSE(player.IsAwaitingReply()) << "nothing is left to wait for";
    CNetAudioSource* source = player.GetNetSource();
    const size_t items = source->GetTextItemCount();
    EXPECT_EQ(items, 4u);
    EXPECT_FALSE(player.IsPlaying());
    // Play again: a new connection that says it holds the items, which are not added twice.
    ASSERT_EQ(player.Play(), 0);
    ASSERT_TRUE(PumpUntil([&] {
      for (const ClientFrame& f : ClientFrames(server))
        if (f.connection == 2 && f.type == 1) return true;
      return false;
    }));
    ASSERT_TRUE(PumpUntil([&] { return source->IsReady(); }));
    EXPECT_EQ(source->GetTextItemCount(), items);
    for (const ClientFrame& f : ClientFrames(server)) {
      if (f.type != 1) continue;
      const int flags = std::stoi(f.payload.substr(20, 4), nullptr, 16);
      EXPECT_EQ((flags & 2) != 0, f.connection == 2) << f.connection;
    }
  }
}

// The server's reply to a start comes only after the player stopped the track (as it does when it
// gives up waiting, or the user stops): the stopped session does not start playing again on it.
TEST_F(ServerTrackTest, ALateReplyToAStartOfAStoppedTrackStartsNothing) {
  // Everything after the description waits for the test's signal: the reply to QVC_START, then a
  // status that tells the test when the reply has been read. One session, then the server ends.
  DeliveryServer server({"--track", WelcomeTrack(), "--codec-config", "--stall-after-type", "0x1007", "--stall-until-signal",
                         "--status", "14", "--status-after-type", "0x1006", "--connections", "1"});
  CServerTrackPlayer& player = Player();
  ASSERT_EQ(player.Open(Locator(server)), 0);
  CNetAudioSource* source = player.GetNetSource();
  ASSERT_TRUE(PumpUntil([&] { return source->IsReady(); }));
  ASSERT_EQ(player.Play(), 0);
  const auto sent = [&](int type) {
    const std::vector<ClientFrame> frames = ClientFrames(server);
    return std::any_of(frames.begin(), frames.end(), [type](const ClientFrame& f) { return f.type == type; });
  };
  ASSERT_TRUE(PumpUntil([&] { return sent(3); }));
  // What the player's wait does when it gives up.
  player.Stop();
  player.Seek(0);
  player.SetAwaitingReply(0);
  ASSERT_TRUE(server.ReleaseStalls());
  ASSERT_TRUE(PumpUntil([&] { return !m_service.Errors().empty(); }));
  EXPECT_EQ(m_service.Errors(), std::vector<int>{-33});
  player.Close();
  ASSERT_TRUE(server.EndsWithin(kWaitMs));
  // Connect, ready ack, start, stop: no play request answers the late reply.
  std::vector<std::string> requests;
  for (const ClientFrame& f : ClientFrames(server)) requests.push_back(std::to_string(f.type) + ":" + f.payload.substr(0, 8));
  ASSERT_EQ(requests.size(), 4u) << testing::PrintToString(requests);
  EXPECT_EQ(std::vector<std::string>(requests.begin() + 1, requests.end()),
            (std::vector<std::string>{"5:", "3:00000001", "2:ffffffff"}));
  EXPECT_EQ(m_service.playing.load(), 0);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(ServerTrackTest, OddDescriptionsNeitherOverReadNorStall) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> frames;
    uint32_t duration;
    uint32_t rate;
  };
  const std::vector<Case> cases = {
      {"ready of 19 bytes is skipped", {Ready(4000, 9000, 19), EmptyDownloadInfo()}, 0, 0},
      {"empty ready", {Frame(0x1002, {}), EmptyDownloadInfo()}, 0, 0},
      {"ready of 20 bytes: no rate", {Ready(4000, 9000, 20), EmptyDownloadInfo()}, 4000, 0},
      {"ready of 24 bytes: rate", {Ready(4000, 9000, 24), EmptyDownloadInfo()}, 4000, 64},
      {"ready of 25 bytes: rate, no format", {Ready(4000, 9000, 25), EmptyDownloadInfo()}, 4000, 64},
      {"duration 0", {Ready(0, 0, 30), EmptyDownloadInfo()}, 30000, 64},
      {"empty frames between", {Frame(0x1001, {}), Frame(0x1005, {}), Ready(4000, 9000, 30), Frame(0x1006, {}), EmptyDownloadInfo()}, 4000, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeliveryServer server({"--raw", WriteRaw("raw.bin", c.frames)});
    m_player.reset();
    CServerTrackPlayer& player = Player();
    ASSERT_EQ(player.Open(Locator(server)), 0);
    CNetAudioSource* source = player.GetNetSource();
    ASSERT_TRUE(PumpUntil([&] { return source->IsReady(); }));
    EXPECT_EQ(source->GetSocket()->GetDuration(), c.duration);
    EXPECT_EQ(source->GetSocket()->GetStreamRate(), c.rate);
    if (std::string(c.name) == "duration 0") {
      EXPECT_EQ(source->GetSocket()->GetTotalBytes(), 500000u);
    }
  }
}

TEST_F(ServerTrackTest, ItemsBeyond1024AndAThirdImageAreDropped) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 1100; ++i) frames.push_back(Item(1, static_cast<uint16_t>(i % 7 + 1), "t" + std::to_string(i)));
  frames.push_back(Item(5, 3, "GIF89a"));
  frames.push_back(Item(5, 2, "GIF89b"));
  frames.push_back(Ready(4000, 9000, 30));
  frames.push_back(EmptyDownloadInfo());
  DeliveryServer server({"--raw", WriteRaw("items.bin", frames)});
  CServerTrackPlayer& player = Player();
  ASSERT_EQ(player.Open(Locator(server)), 0);
  CNetAudioSource* source = player.GetNetSource();
  ASSERT_TRUE(PumpUntil([&] { return source->IsReady(); }));
  EXPECT_EQ(source->GetTextItemCount(), kNetTextItemCapacity);
  uint8_t image[16];
  EXPECT_EQ(source->GetImage(3, image, sizeof image), -16);
  EXPECT_EQ(source->GetImage(1, image, sizeof image), -16);
  EXPECT_EQ(source->GetImage(2, image, sizeof image), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 6), "GIF89b");
}

TEST_F(ServerTrackTest, MediaBeforeTheRepositionIsDroppedUncounted) {
  std::vector<uint8_t> media = {0, 102, 0, 0, 0, 0, 0, 0};
  media.resize(8 + 3000, 0x55);
  DeliveryServer server({"--raw", WriteRaw("early.bin", {Ready(4000, 9000, 30), EmptyDownloadInfo(),
                                                         Frame(0x100A, media), Frame(0x100A, media)})});
  CServerTrackPlayer& player = Player();
  ASSERT_EQ(player.Open(Locator(server)), 0);
  ASSERT_EQ(player.Play(), 0);
  CNetAudioSource* source = player.GetNetSource();
  ASSERT_TRUE(PumpUntil([&] { return source->IsConnectionLost(); }));
  EXPECT_EQ(source->GetSocket() ? source->GetSocket()->GetMediaBytes() : 0u, 0u);
  EXPECT_EQ(player.GetBlockQueue()->GetReadable(), 0u);
}

TEST_F(ServerTrackTest, Status5ReleasesTheSocketAndCloseAndReopenStaySafe) {
  DeliveryServer server({"--status", "5"});
  for (int round = 0; round < 3; ++round) {
    m_service.errors.clear();
    CServerTrackPlayer& player = Player();
    ASSERT_EQ(player.Open(Locator(server)), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_service.errors.empty(); }));
    EXPECT_EQ(m_service.errors.front(), -38);
    EXPECT_EQ(player.GetNetSource()->GetSocket(), nullptr);
    // Closed and opened again while the released socket's handler may still be on the stack.
    player.Close();
  }
  m_player.reset();
  PumpUntil([] { return false; }, 50);
}

TEST_F(ServerTrackTest, CloseWhileTheFrontEndIsAwaitedIsSafe) {
  DeliveryServer server({"--http-silence"});
  const std::string locator = "http://127.0.0.1:" + server.Http() + "/front</proxy>127.0.0.1:" + server.Delivery() + "|1|welcome";
  for (int round = 0; round < 3; ++round) {
    CServerTrackPlayer& player = Player();
    ASSERT_EQ(player.Open(locator), 0);
    PumpUntil([] { return false; }, 30);
    player.Close();
    ASSERT_EQ(player.Open(locator), 0);
    m_player.reset();
  }
  PumpUntil([] { return false; }, 50);
}

TEST_F(ServerTrackTest, LinearPcmPlaysFromTheQueueWithoutADecoder) {
  // 65536 bytes of 44100 Hz stereo 16-bit in frames of 1000 bytes, which split sample frames.
  DeliveryServer server({"--frame-bytes", "1000"});
  m_player = std::make_unique<PcmTrackPlayer>(&m_service);
  CServerTrackPlayer& player = *m_player;
  ASSERT_EQ(player.Open(Locator(server)), 0);
  ASSERT_EQ(player.Play(), 0);
  ASSERT_TRUE(PumpUntil([&] { return m_service.finished.load() > 0; }, kWaitMs));
  EXPECT_EQ(player.GetDecoder(), nullptr);
  // The file device takes audio faster than the stream comes: underruns are all it may report.
  for (int code : m_service.Errors()) EXPECT_EQ(code, -54);
  m_player.reset();
  // The queue's blocks are pieces of the stream cut where the socket's reads and the room in the
  // queue fell, not at sample frames; the output must still play every byte in order.
  const std::vector<uint8_t> played = WavData(m_out);
  EXPECT_EQ(played.size(), 65536u);
  EXPECT_EQ(FirstDifference(played, MadeUpMedia(65536)), 65536u) << "the output plays the stream's bytes as they came";
}

// A server that sends more than QVS_READY and QVS_REPOSITION announced: the stream ends with the
// frame that carries the last announced byte (whole), and a frame after it is no part of the
// stream. 65536 bytes go out in frames of 1000, the last one of 536.
TEST_F(ServerTrackTest, AStreamLongerThanAnnouncedEndsWithTheFrameThatCompletesTheCount) {
  const struct {
    const char* name;
    int announcedLess;
    size_t played;
  } cases[] = {
      {"as announced", 0, 65536},
      {"the last frame passes the count", 300, 65536},
      {"a frame passes the count, one more follows", 1500, 65000},
      {"the count ends a frame early", 1000, 65000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = TempDir() / ("announced_" + std::to_string(c.announcedLess) + ".wav");
    setenv("TAVORO_AUDIO", ("wav:" + out.string()).c_str(), 1);
    DeliveryServer server({"--frame-bytes", "1000", "--announce-less", std::to_string(c.announcedLess)});
    {
      std::lock_guard<std::mutex> hold(m_service.m_errorsLock);
      m_service.errors.clear();
    }
    const int finishedBefore = m_service.finished.load();
    m_player = std::make_unique<PcmTrackPlayer>(&m_service);
    ASSERT_EQ(m_player->Open(Locator(server)), 0);
    ASSERT_EQ(m_player->Play(), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_service.finished.load() > finishedBefore; }, kWaitMs));
    // Not cut off by the stall watch: underruns of the file device are all that may be reported.
    for (int code : m_service.Errors()) EXPECT_EQ(code, -54);
    m_player.reset();
    const std::vector<uint8_t> played = WavData(out);
    EXPECT_EQ(played.size(), c.played);
    const std::vector<uint8_t> media = MadeUpMedia(65536);
    EXPECT_EQ(FirstDifference(played, media), std::min(c.played, played.size()));
  }
}

// A track played to its end leaves the chain stopped with the device still open; the owner's
// Stop then finds nothing playing but must still let the device go, as the file written as the
// device shows, so that a stopped player holds no sound card.
TEST_F(ServerTrackTest, AStopAfterTheEndClosesTheDevice) {
  for (const bool pcm : {false, true}) {
    SCOPED_TRACE(pcm ? "linear PCM" : "decoded");
    const fs::path out = TempDir() / (pcm ? "end_pcm.wav" : "end_decoded.wav");
    setenv("TAVORO_AUDIO", ("wav:" + out.string()).c_str(), 1);
    DeliveryServer server(pcm ? std::vector<std::string>{"--frame-bytes", "1000"}
                              : std::vector<std::string>{"--track", WelcomeTrack(), "--codec-config"});
    m_player.reset();
    if (pcm) m_player = std::make_unique<PcmTrackPlayer>(&m_service);
    CServerTrackPlayer& player = Player();
    const int finishedBefore = m_service.finished.load();
    ASSERT_EQ(player.Open(Locator(server)), 0);
    ASSERT_EQ(player.Play(), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_service.finished.load() > finishedBefore; }, kWaitMs));
    EXPECT_FALSE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(testsupport::HoldsOpen(out.string())) << "the stopped player still holds the device";
    // The track plays again from a fresh open of the device.
    ASSERT_EQ(player.Play(), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_service.finished.load() > finishedBefore + 1; }, kWaitMs));
    player.Close();
  }
}

// A session that fails before it begins (nothing listens, the front end or the server says no)
// ends the attempt: the status no longer says it connects or waits, but settles on "Ready", as a
// server's status leaves it.
TEST_F(ServerTrackTest, ASessionThatFailsToBeginLeavesTheStatusReady) {
  setenv("TAVORO_AUDIO", "null", 1);
  const struct {
    const char* name;
    std::vector<std::string> script;  // empty: no server at all
    bool http;
    int error;
  } cases[] = {
      {"nothing listens", {}, false, -38},
      {"the front end says 404", {"--http-status", "404"}, true, -69},
      {"the server refuses the player", {"--refuse", "16"}, false, -50},
      {"the server cannot talk", {"--refuse", "3"}, false, -35},
      {"the server's status", {"--status", "5"}, false, -38},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DeliveryServer> server;
    std::string locator = "qvv://127.0.0.1:1/1/welcome";
    if (!c.script.empty()) {
      server = std::make_unique<DeliveryServer>(c.script);
      locator = c.http ? "http://127.0.0.1:" + server->Http() + "/front/qvv</proxy>127.0.0.1:" + server->Delivery() + "|1|welcome"
                       : Locator(*server);
    }
    {
      std::lock_guard<std::mutex> hold(m_service.m_errorsLock);
      m_service.errors.clear();
    }
    m_service.texts.clear();
    m_player.reset();
    CServerTrackPlayer& player = Player();
    const int opened = player.Open(locator);
    const int played = opened == 0 ? player.Play() : opened;
    if (played == 0) {
      ASSERT_TRUE(PumpUntil([&] {
        const std::vector<int> errors = m_service.Errors();
        return std::find(errors.begin(), errors.end(), c.error) != errors.end();
      }, kWaitMs)) << testing::PrintToString(m_service.Errors());
    } else {
      EXPECT_EQ(played, c.error);
    }
    ASSERT_FALSE(m_service.texts.empty());
    EXPECT_EQ(m_service.texts.back(), "Ready") << testing::PrintToString(m_service.texts);
    player.Close();
  }
}

TEST_F(ServerTrackTest, AnOutputThatCannotOpenStopsTheChainAndReportsNothingMore) {
  // The wave device writes into a folder that does not exist: it cannot open.
  setenv("TAVORO_AUDIO", ("wav:" + (TempDir() / "no such folder" / "out.wav").string()).c_str(), 1);
  for (const bool pcm : {false, true}) {
    SCOPED_TRACE(pcm ? "linear PCM: the output opens on the first media" : "decoded: the decoder opens the output");
    DeliveryServer server(pcm ? std::vector<std::string>{} : std::vector<std::string>{"--track", WelcomeTrack(), "--codec-config"});
    m_player.reset();
    if (pcm) m_player = std::make_unique<PcmTrackPlayer>(&m_service);
    CServerTrackPlayer& player = Player();
    {
      std::lock_guard<std::mutex> hold(m_service.m_errorsLock);
      m_service.errors.clear();
    }
    const int stoppedBefore = m_service.stopped.load(), finishedBefore = m_service.finished.load();
    const int playingBefore = m_service.playing.load();
    ASSERT_EQ(player.Open(Locator(server)), 0);
    ASSERT_EQ(player.Play(), 0);
    // The source stops: the server is asked to stop sending.
    ASSERT_TRUE(PumpUntil([&] {
      for (const ClientFrame& f : ClientFrames(server))
        if (f.type == 2 && f.payload == "ffffffff") return true;
      return false;
    }, kWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !player.IsPlaying(); }, kWaitMs));
    EXPECT_EQ(m_service.Errors(), std::vector<int>{-51});
    EXPECT_FALSE(player.IsAwaitingReply()) << "no wait is left to end in a time-out";
    EXPECT_EQ(m_service.stopped.load(), stoppedBefore);
    EXPECT_EQ(m_service.finished.load(), finishedBefore);
    // Playing is told once the decoder runs; with linear PCM the output was that step.
    EXPECT_EQ(m_service.playing.load() - playingBefore, pcm ? 0 : 1);
    // Closing now leaves nothing behind that reports later.
    player.Close();
    EXPECT_EQ(m_service.Errors(), std::vector<int>{-51});
  }
}

}  // namespace

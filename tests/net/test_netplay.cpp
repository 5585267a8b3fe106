// netplay against the test delivery server, a separate process on loopback: a server track
// streamed through the server-track player into a WAV file must equal the local decode of the
// same track file (mediaconv --native) sample for sample, over every road (direct, relay, HTTP
// front end, rollover); and each fault of the server ends with its engine code or time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "tests/net/delivery_server_process.h"

namespace {

using namespace nettest;

std::string Netplay() { return tavoro_sibling_program("netplay"); }
std::string Mediaconv() { return tavoro_sibling_program("mediaconv"); }
std::string Trackgen() { return tavoro_sibling_program("trackgen"); }
std::string WelcomeTrack() { return (fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string(); }

// The local decode of the Welcome track, made once.
const std::vector<uint8_t>& LocalDecode() {
  static const std::vector<uint8_t> pcm = [] {
    const fs::path out = TempDir() / "local.wav";
    RunResult run = RunProgram(Mediaconv(), {"--native", WelcomeTrack(), out.string()});
    EXPECT_EQ(run.status, 0);
    return WavData(out);
  }();
  return pcm;
}

// 16-bit mono samples as stereo, each sample in both channels.
std::vector<uint8_t> TwoChannels(const std::vector<uint8_t>& mono) {
  std::vector<uint8_t> stereo;
  for (size_t i = 0; i + 1 < mono.size(); i += 2) stereo.insert(stereo.end(), {mono[i], mono[i + 1], mono[i], mono[i + 1]});
  return stereo;
}

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class NetplayTest : public ::testing::Test {
 protected:
  // netplay with its profile in the sandbox; the output file in the temp folder.
  RunResult Play(std::vector<std::string> arguments, const std::string& out = "out.wav") {
    m_out = TempDir() / (std::to_string(++s_runs) + out);
    arguments.push_back(m_out.string());
    return RunProgram(Netplay(), arguments, 30000);
  }
  std::vector<uint8_t> Output() const { return WavData(m_out); }

  testsupport::RegistrySandbox m_registry;
  fs::path m_out;
  static inline int s_runs = 0;
};

std::string Stream(const DeliveryServer& server, const std::string& host = "127.0.0.1") {
  return "qvv://" + host + ":" + server.Delivery() + "/1/welcome";
}
std::string HttpStream(const DeliveryServer& server) {
  return "http://127.0.0.1:" + server.Http() + "/front/qvv</proxy>127.0.0.1:" + server.Delivery() + "|1|welcome";
}

TEST_F(NetplayTest, StreamEqualsTheLocalDecodeOnEveryRoad) {
  DeliveryServer server({"--track", WelcomeTrack(), "--codec-config"});
  ASSERT_NE(server.delivery, 0);
  ASSERT_FALSE(LocalDecode().empty());
  struct Road {
    const char* name;
    std::vector<std::string> arguments;
  };
  const std::vector<Road> roads = {
      {"direct", {"--set", "Protocol=0", Stream(server)}},
      // The relay takes the connection; the locator's host is never contacted.
      {"relay",
       {"--set", "Protocol=0", "--set", "Use Proxy=2", "--set", "Proxy Name=127.0.0.1", "--set",
        "Proxy Port=" + server.Relay(), Stream(server, "10.255.255.1")}},
      {"front end", {"--set", "Use Proxy=0", HttpStream(server)}},
      // Nothing listens on port 1: -38 rolls over to the HTTP locator once.
      {"rollover", {"--set", "Protocol=0", "--alternate", HttpStream(server), "qvv://127.0.0.1:1/1/welcome"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    RunResult run = Play(road.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.lines, "finished"));
    EXPECT_EQ(Contains(run.lines, "rollover"), std::string(road.name) == "rollover");
    EXPECT_TRUE(Output() == LocalDecode());
  }
}

// Over TCP the stream starts with the song file's first frame, as the local decode does, so every
// codec's output is the same to the last sample (AC-3's dither too: both decodes start it at the
// same frame). The rate is the one the server announces, the song file's own, turned into the
// playback rate by "Performance Tradeoff" as a local track's is: kept with 0, 44100 Hz for these
// rates with 1 (the default). Seeks are left out: a stream begun elsewhere starts its decoder
// elsewhere.
TEST_F(NetplayTest, EveryCodecStreamsAsItsLocalDecodeAtTheAnnouncedRate) {
  struct Codec {
    const char* name;
    const char* song;
    uint32_t rate;
  };
  const Codec codecs[] = {
      {"aac_32", "aac/noise_stereo_32000.aac", 32000},     {"aac_44", "aac/sweep_stereo_44100.aac", 44100},
      {"aac_48", "aac/clicks_mono_48000.aac", 48000},      {"mp3_32", "mp3/m1_32k_mono_square_crc.mp3", 32000},
      {"mp3_44", "mp3file/cbr_m1_44k_128.mp3", 44100},     {"mp3_48", "mp3file/cbr_m1_48k_info_id3v2.mp3", 48000},
      {"ac3_32", "ac3/stereo_32k_96k.ac3", 32000},         {"ac3_44", "ac3/stereo_44k_192k.ac3", 44100},
      {"ac3_48", "ac3/stereo_48k_448k.ac3", 48000},
  };
  for (const Codec& codec : codecs) {
    const std::string name = std::string("tcp_") + codec.name;
    const std::string file = (TempDir() / (name + ".qv1")).string();
    ASSERT_EQ(RunProgram(Trackgen(), {"--song", std::string(TAVORO_TEST_DATA) + "/" + codec.song, file}).status, 0);
    // Frames of 1000 bytes: the codec frames straddle the media frames and the queue's blocks.
    DeliveryServer server({"--track", file, "--codec-config", "--frame-bytes", "1000"});
    ASSERT_NE(server.delivery, 0);
    for (const bool keepRate : {true, false}) {
      SCOPED_TRACE(name + (keepRate ? ", rate kept" : ", rate limited"));
      const fs::path local = TempDir() / (name + (keepRate ? "_native.wav" : "_limited.wav"));
      std::vector<std::string> convert = {file, local.string()};
      if (keepRate) convert.insert(convert.begin(), "--native");
      ASSERT_EQ(RunProgram(Mediaconv(), convert).status, 0);
      const uint32_t rate = keepRate ? codec.rate : 44100;
      ASSERT_EQ(WavSampleRate(local), rate);
      const std::vector<uint8_t> expected = WavData(local);
      ASSERT_FALSE(expected.empty());
      RunResult run = Play({"--set", "Protocol=0", "--set", std::string("Performance Tradeoff=") + (keepRate ? "0" : "1"),
                            "qvv://127.0.0.1:" + server.Delivery() + "/1/song"});
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(Contains(run.lines, "finished"));
      EXPECT_EQ(WavSampleRate(m_out), rate);
      std::vector<uint8_t> streamed = Output();
      // Without --native the converter writes CD audio, whose two channels the stream of a mono
      // song has as one.
      if (!keepRate && streamed.size() * 2 == expected.size()) streamed = TwoChannels(streamed);
      EXPECT_EQ(streamed.size(), expected.size());
      EXPECT_TRUE(streamed == expected);
    }
  }
}

TEST_F(NetplayTest, EachServerFaultEndsWithItsCode) {
  struct Fault {
    std::vector<std::string> script;
    bool http;
    std::string line;  // the line the run must print
  };
  const std::vector<Fault> faults = {
      {{"--http-status", "404"}, true, "error -69"},
      {{"--http-silence"}, true, "error -69"},
      // A status line of 13 bytes whose line feed lies inside them: the line never ends.
      {{"--http-line", "HTTP/1.0 200\\n"}, true, "error -69"},
      // A status line that runs on and on is no front end's: refused before the wait ends.
      {{"--http-line", "HTTP/1.0 200 OK" + std::string(1100, 'x') + "\\n"}, true, "error -69"},
      {{"--refuse", "16"}, false, "error -50"},
      {{"--refuse", "3"}, false, "error -35"},
      {{"--status", "4"}, false, "error -37"},
      {{"--status", "5"}, false, "error -38"},
      {{"--bad-marker"}, false, "timeout"},
      {{"--bad-length"}, false, "timeout"},
      {{"--silence"}, false, "timeout"},
      // Silence while the track is described, or before the media begins, ends in the wait.
      {{"--stall-after-type", "0x1001"}, false, "timeout"},
      {{"--stall-after-type", "0x1002"}, false, "timeout"},
      {{"--stall-after-type", "0x1006"}, false, "timeout"},
      // Media that stops, or a connection that ends, with bytes due cuts the stream off.
      {{"--stall-after-type", "0x100A"}, false, "error -49"},
      {{"--drop-after-type", "0x100A"}, false, "error -49"},
      {{"--drop-after-type", "0x100A", "--reset"}, false, "error -49"},
      {{"--drop-after-type", "0x1002"}, false, "error -49"},
      {{"--drop-after", "5"}, false, "error -49"},
      {{"--status", "14"}, false, "error -33"},
      {{"--status", "14", "--status-after-type", "0x100A"}, false, "error -33"},
      // The server gone idle with the session under way: as a connection that ends.
      {{"--status", "17"}, false, "error -49"},
      {{"--status", "17", "--status-after-type", "0x1002"}, false, "error -49"},
      {{"--status", "17", "--status-after-type", "0x100A"}, false, "error -49"},
      {{"--status", "19"}, false, "error -49"},
      {{"--status", "29"}, false, "error -31"},
  };
  for (const Fault& fault : faults) {
    std::vector<std::string> script = fault.script;
    script.insert(script.begin(), {"--track", WelcomeTrack(), "--codec-config"});
    DeliveryServer server(script);
    ASSERT_NE(server.delivery, 0);
    SCOPED_TRACE(script.back() + " " + fault.line);
    RunResult run = Play({"--set", "Protocol=0", "--wait", "800", fault.http ? HttpStream(server) : Stream(server)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.lines, fault.line)) << (run.lines.empty() ? "" : run.lines.back());
    EXPECT_FALSE(Contains(run.lines, "finished"));
  }
}

TEST_F(NetplayTest, UnreachableServerWithoutAlternateReports38) {
  RunResult run = Play({"--set", "Protocol=0", "--wait", "800", "qvv://127.0.0.1:1/1/welcome"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.lines, "error -38"));
  EXPECT_FALSE(Contains(run.lines, "rollover"));
}

TEST_F(NetplayTest, EveryServerStatusMapsToItsEngineCode) {
  const std::vector<std::pair<int, int>> statuses = {{1, -35}, {2, -35}, {3, -36},  {4, -37},  {5, -38},  {6, -39},
                                                     {7, -40}, {8, -41}, {9, -42},  {10, -43}, {11, -44}, {12, -45},
                                                     {13, -46}, {15, -47}, {16, -50}, {18, -48}};
  for (const auto& [status, code] : statuses) {
    DeliveryServer server({"--status", std::to_string(status)});
    ASSERT_NE(server.delivery, 0);
    RunResult run = Play({"--set", "Protocol=0", "--wait", "3000", Stream(server)});
    EXPECT_EQ(run.status, 1) << status;
    EXPECT_TRUE(Contains(run.lines, "error " + std::to_string(code))) << status;
  }
}

TEST_F(NetplayTest, AnUnknownStatusShowsTheServersTextCutTo479BytesOnAWholeLetter) {
  testsupport::EnvironmentOverride locale("LC_ALL", "C.UTF-8");
  std::string greek;
  for (int i = 0; i < 60; ++i) greek += "\u03A3\u03C6\u03AC\u03BB\u03BC\u03B1 ";  // 13 bytes
  // 479 bytes end inside the 37th word's last letter, which goes whole.
  std::string greekShown;
  for (int i = 0; i < 36; ++i) greekShown += "\u03A3\u03C6\u03AC\u03BB\u03BC\u03B1 ";
  greekShown += "\u03A3\u03C6\u03AC\u03BB\u03BC";
  const struct {
    const char* name;
    std::string text, shown;
  } cases[] = {{"ASCII", std::string(600, 'x'), std::string(479, 'x')}, {"Greek in UTF-8", greek, greekShown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeliveryServer server({"--status", "77", "--status-text", c.text});
    ASSERT_NE(server.delivery, 0);
    RunResult run = Play({"--set", "Protocol=0", "--wait", "3000", Stream(server)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.lines, "message \\nServer Error 77: " + c.shown + " "));
    for (const std::string& line : run.lines) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
  }
}

TEST_F(NetplayTest, StreamsThatArriveOddlyStillPlayWhole) {
  struct Shape {
    const char* name;
    std::vector<std::string> script;
  };
  const std::vector<Shape> shapes = {
      {"byte by byte", {"--segment", "1"}},
      // Frames larger than the 5000-byte queue of 20 kbit/s and 2000 ms are taken in pieces.
      {"65528-byte frames", {"--frame-bytes", "65528"}},
      {"the front end dribbles", {"--segment", "3"}},
      // Idle once everything was sent: nothing is due, the track plays out.
      {"idle after the end", {"--status", "17", "--status-at-end"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<std::string> script = shape.script;
    script.insert(script.begin(), {"--track", WelcomeTrack(), "--codec-config"});
    DeliveryServer server(script);
    ASSERT_NE(server.delivery, 0);
    RunResult run = Play({"--set", "Protocol=0", "--set", "Streaming Bandwidth=20", "--set", "Buffer MS=2000",
                          std::string(shape.name) == "the front end dribbles" ? HttpStream(server) : Stream(server)});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Output() == LocalDecode());
  }
}

}  // namespace

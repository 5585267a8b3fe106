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

#include "support/registry_sandbox.h"
#include "tests/net/delivery_server_process.h"

namespace {

using namespace nettest;

std::string Netplay() { return tavoro_sibling_program("netplay"); }
std::string Mediaconv() { return tavoro_sibling_program("mediaconv"); }
std::string WelcomeTrack() { return (fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string(); }

// The PCM frames of a WAV file (the bytes after the "data" header).
std::vector<uint8_t> WavData(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = "data";
  auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  if (at == bytes.end() || bytes.end() - at < 8) return {};
  return std::vector<uint8_t>(at + 8, bytes.end());
}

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
      {{"--refuse", "16"}, false, "error -50"},
      {{"--refuse", "3"}, false, "error -35"},
      {{"--status", "4"}, false, "error -37"},
      {{"--status", "5"}, false, "error -38"},
      {{"--bad-marker"}, false, "timeout"},
      {{"--bad-length"}, false, "timeout"},
      {{"--silence"}, false, "timeout"},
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

}  // namespace

// netfetch against the test delivery server, both separate processes on loopback: a download
// session's file byte for byte against the file the server's own writer says it must be, cut
// anywhere and resumed, a new version of the file, a silent server; a song file of a stream; server
// names whose lookup is slow.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_profile.h"
#include "platform/host_lookup.h"
#include "media/track_file_source.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/tree_digest.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/download_fixtures.h"

namespace {

using nettest::DeliveryServer;
using nettest::Lines;
using nettest::Python;
using nettest::RunProgram;
using nettest::RunResult;
using nettest::ServerScript;

constexpr int kPiece = 2000;

std::string Netfetch() { return tavoro_sibling_program("netfetch"); }

// A signed track of one linear-PCM song file, made once for the suite.
const std::string& SignedTrack() {
  static const std::string path = [] {
    const std::string out = (nettest::TempDir() / "signed.vqt").string();
    RunResult run = RunProgram(tavoro_sibling_program("trackgen"),
                               {"--song", std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav", "--text",
                                "5=Sine", "--text", "7=Test Artist", out});
    EXPECT_EQ(run.status, 0);
    return out;
  }();
  return path;
}

std::string Locator(const DeliveryServer& server, const std::string& name = "sine") {
  return "qvvs://127.0.0.1:" + server.Delivery() + "/5/" + name;
}

// The finished file the server's own writer says a whole session leaves.
std::vector<uint8_t> Expected(const std::string& locator, const std::vector<std::string>& scripts = {}) {
  const std::string out = (nettest::TempDir() / "expected.vqt").string();
  std::vector<std::string> arguments = {ServerScript(), "--track", SignedTrack(), "--write-expected", out,
                                        "--expected-locator", locator};
  arguments.insert(arguments.end(), scripts.begin(), scripts.end());
  EXPECT_EQ(RunProgram(Python(), arguments).status, 0);
  return testsupport::ReadFileBytes(out);
}

// Byte positions in the session's stream where each message ends: the welcome, the session
// information, every piece, the end.
std::vector<int> MessageEnds() {
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(reader.Open(SignedTrack(), 0), 0);
  std::vector<uint32_t> lengths, songs;
  for (const media::track_chunk_entry& entry : reader.GetDirectory())
    (entry.type == media::kChunkSongFile ? songs : lengths).push_back(entry.length);
  lengths.push_back(songs.at(0));
  std::vector<int> ends;
  int at = 8 + 4;
  ends.push_back(at);
  at += 8 + 16 + 4;  // the name "Sine"
  ends.push_back(at);
  for (uint32_t length : lengths)
    for (uint32_t offset = 0; offset < length; offset += kPiece) {
      at += 8 + 12 + static_cast<int>(std::min<uint32_t>(kPiece, length - offset));
      ends.push_back(at);
    }
  at += 8 + 8;
  ends.push_back(at);
  return ends;
}

class NetfetchTest : public ::testing::Test {
 protected:
  RunResult Fetch(const std::string& locator, std::vector<std::string> options = {}) {
    if (options.empty()) options = {"--wait", "5000"};
    options.push_back(locator);
    options.push_back(m_folder.Path().string());
    return RunProgram(Netfetch(), options, 30000);
  }
  std::string Target() const { return m_folder.File("sine.vqt"); }

  testsupport::RegistrySandbox m_registry;
  downloadtest::Folder m_folder{"netfetch"};
};

TEST_F(NetfetchTest, SessionFileIsWhatTheServerExpectsAndItsSignatureHolds) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece)});
  const std::string locator = Locator(server);
  RunResult run = Fetch(locator);
  ASSERT_EQ(run.lines, (Lines{"finished " + Target()}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testsupport::ReadFileBytes(Target()), Expected(locator));
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(reader.Open(Target(), 0), 0);
  EXPECT_EQ(reader.GetHeaderDigestState(), media::TrackSignature::kOk);
  EXPECT_EQ(reader.GetSignatureState(), media::TrackSignature::kOk);
  char title[16];
  ASSERT_GT(reader.GetTextItem(5, title, sizeof title), 0);
  EXPECT_STREQ(title, "Sine");
}

TEST_F(NetfetchTest, SessionCutAnywhereResumesToTheSameFile) {
  const std::vector<int> ends = MessageEnds();
  ASSERT_GE(ends.size(), 5u);
  // Every message boundary, and inside a frame header, a piece's fields, a piece's data and the end.
  std::vector<int> cuts(ends.begin(), ends.end() - 1);
  for (int inside : {3, 8 + 5, 8 + 12 + 700}) cuts.push_back(ends[2] + inside);
  cuts.push_back(ends.back() - 3);
  for (int cut : cuts) {
    DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece), "--drop-after",
                           std::to_string(cut), "--drop-sessions", "1"});
    const std::string locator = Locator(server);
    RunResult first = Fetch(locator);
    ASSERT_FALSE(first.lines.empty()) << cut;
    EXPECT_EQ(first.lines.front(), "error -49") << cut;
    if (first.status == 3) {
      EXPECT_EQ(first.lines.back(), "partial " + Target()) << cut;
      media::CTrackFileSource reader(nullptr);
      EXPECT_EQ(reader.Open(Target(), 0), media::kErrTrackPartial) << cut;
    } else {
      EXPECT_EQ(first.status, 1) << cut;
      EXPECT_LE(cut, ends[1]) << "a file was begun, so it is kept";
    }
    RunResult second = Fetch(locator);
    ASSERT_EQ(second.lines, (Lines{"finished " + Target()})) << cut;
    EXPECT_EQ(testsupport::ReadFileBytes(Target()), Expected(locator)) << cut;
    std::filesystem::remove(Target());
  }
}

TEST_F(NetfetchTest, ANewTrailerWordStartsAfresh) {
  // The first session is cut inside the song file; the second announces another version.
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece), "--drop-after",
                         std::to_string(MessageEnds()[5] + 100), "--drop-sessions", "1", "--trailer-word", "1,2"});
  const std::string locator = Locator(server);
  ASSERT_EQ(Fetch(locator).status, 3);
  RunResult run = Fetch(locator);
  ASSERT_EQ(run.lines, (Lines{"finished " + Target()}));
  EXPECT_EQ(testsupport::ReadFileBytes(Target()), Expected(locator, {"--trailer-word", "2"}));
  // The same session with the old version would have been resumed, not written afresh.
  const std::vector<std::string> log = server.Log();
  std::vector<std::string> starts;
  for (const std::string& line : log)
    if (line.find("\"type\": 8,") != std::string::npos) starts.push_back(line.substr(line.find("payload")));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1], "payload\": \"0000000000000000\"}");
}

TEST_F(NetfetchTest, ContinuesTheRegisteredFileOfTheLocatorWhereverItLiesAndWhateverItsCase) {
  // Cut inside the song file's last piece, so that the file is continued, not begun again.
  const std::vector<int> ends = MessageEnds();
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece), "--drop-after",
                         std::to_string(ends[ends.size() - 3] + 50), "--drop-sessions", "1"});
  const std::string locator = Locator(server);
  ASSERT_EQ(Fetch(locator).status, 3);
  // Another folder and the media name in capitals: the registered partial file is continued.
  downloadtest::Folder elsewhere("netfetch_elsewhere");
  RunResult run = RunProgram(Netfetch(), {"--wait", "5000", Locator(server, "SINE"), elsewhere.Path().string()}, 30000);
  ASSERT_EQ(run.lines, (Lines{"finished " + Target()}));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("SINE.vqt")));
  // Continued: the locator in the file is still the first run's.
  EXPECT_EQ(testsupport::ReadFileBytes(Target()), Expected(locator));
  // Finished, the file is no longer registered: a third run downloads afresh into its own folder.
  RunResult third = RunProgram(Netfetch(), {"--wait", "5000", Locator(server, "SINE"), elsewhere.Path().string()}, 30000);
  EXPECT_EQ(third.lines, (Lines{"finished " + elsewhere.File("SINE.vqt")}));
}

TEST_F(NetfetchTest, ASilentServerEndsTheSessionAndKeepsThePartialFile) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece), "--stall-after",
                         std::to_string(MessageEnds()[3] + 10)});
  RunResult run = Fetch(Locator(server), {"--wait", "700"});
  EXPECT_EQ(run.lines, (Lines{"error -49", "partial " + Target()}));
  EXPECT_EQ(run.status, 3);
}

TEST_F(NetfetchTest, StreamSongFileIsAFirstLayoutFileWithTheTracksSongFile) {
  DeliveryServer server({"--track", SignedTrack()});
  const std::string locator = "qvv://127.0.0.1:" + server.Delivery() + "/5/sine";
  RunResult run = Fetch(locator, {"--wait", "5000", "--entry", "0"});
  ASSERT_EQ(run.lines, (Lines{"finished " + Target()}));
  const std::vector<uint8_t> file = testsupport::ReadFileBytes(Target());
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Vorq");
  {
    // The player's reader takes the download as a track with the server's texts.
    media::CTrackFileSource downloaded(nullptr);
    ASSERT_EQ(downloaded.Open(Target(), 0), 0);
    char title[16];
    ASSERT_GT(downloaded.GetTextItem(5, title, sizeof title), 0);
    EXPECT_STREQ(title, "Sine");
    EXPECT_EQ(downloaded.GetLayout(), 1);
  }
  // The song file's chunk is the track's own, byte for byte.
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(SignedTrack(), 0), 0);
  const std::vector<uint8_t> track = testsupport::ReadFileBytes(SignedTrack());
  std::vector<uint8_t> song;
  for (const media::track_chunk_entry& entry : reader.GetDirectory())
    if (entry.type == media::kChunkSongFile) song.assign(track.begin() + entry.offset, track.begin() + entry.offset + entry.length);
  const uint32_t directory = downloadtest::Be32(file, 8);
  const uint16_t count = downloadtest::Be16(file, directory + 2);
  bool found = false;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t e = directory + 4 + 12 * i;
    if (downloadtest::Be16(file, e) != media::kChunkSongFile) continue;
    const uint32_t length = downloadtest::Be32(file, e + 4), at = downloadtest::Be32(file, e + 8);
    found = std::vector<uint8_t>(file.begin() + at, file.begin() + at + length) == song;
  }
  EXPECT_TRUE(found);
}

// A stream's song file that cannot be finished is deleted: cut off inside the song file, or
// begun before the request to send it failed (a reset right after the description).
TEST_F(NetfetchTest, StreamSongFileCutOffIsDeleted) {
  const struct {
    const char* fault;
    std::vector<std::string> scripts;
    const char* firstError;
  } faults[] = {
      {"cut inside the song file", {"--drop-after", "3000"}, "error -49"},
      // The reset fails the request to send the song file (-14), or, when it is seen while
      // the description is read, cuts the stream off (-49).
      {"reset after the description", {"--reset-after-description"}, nullptr},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.fault);
    std::vector<std::string> scripts = {"--track", SignedTrack()};
    scripts.insert(scripts.end(), fault.scripts.begin(), fault.scripts.end());
    DeliveryServer server(scripts);
    const std::string locator = "qvv://127.0.0.1:" + server.Delivery() + "/5/sine";
    RunResult run = Fetch(locator, {"--wait", "5000", "--entry", "0"});
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    if (fault.firstError) {
      EXPECT_EQ(run.lines.front(), fault.firstError);
    }
    EXPECT_EQ(run.lines.back().rfind("error ", 0), 0u) << run.lines.back();
    EXPECT_FALSE(std::filesystem::exists(Target()));
  }
}

// A link planted at the target name, pointing at a file of the user's or at nothing yet, is
// never written through: the download fails and every file outside the folder stays as it was.
TEST_F(NetfetchTest, ALinkPlantedAtTheTargetIsNotFollowed) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece)});
  const std::string root = m_folder.Path().string() + "/";
  std::filesystem::create_directories(root + "outside");
  std::filesystem::create_directories(root + "downloads");
  testsupport::WriteFileBytes(root + "outside/victim", downloadtest::Pattern(5000));
  const struct {
    const char* plant;
    std::string pointsAt;
  } plants[] = {{"link to a file", root + "outside/victim"}, {"dangling link", root + "outside/made-by-the-download"}};
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.plant);
    const std::string target = root + "downloads/sine.vqt";
    std::filesystem::remove(target);
    std::filesystem::create_symlink(plant.pointsAt, target);
    const testsupport::TreeDigest before = testsupport::DigestTree(root, "downloads");
    for (const char* locatorKind : {"qvvs", "qvv"}) {
      SCOPED_TRACE(locatorKind);
      const std::string locator = std::string(locatorKind) + "://127.0.0.1:" + server.Delivery() + "/5/sine";
      std::vector<std::string> options = {"--wait", "5000"};
      if (std::string(locatorKind) == "qvv") options.insert(options.end(), {"--entry", "0"});
      options.insert(options.end(), {locator, root + "downloads"});
      RunResult run = RunProgram(Netfetch(), options, 30000);
      EXPECT_NE(run.status, 0);
      ASSERT_FALSE(run.lines.empty());
      EXPECT_EQ(run.lines.back().rfind("error ", 0), 0u) << run.lines.back();
      EXPECT_EQ(testsupport::DigestTree(root, "downloads"), before);
      EXPECT_TRUE(std::filesystem::is_symlink(target));
      // Nothing was kept, so nothing stays registered for a later run to write through.
      m_registry.Reload();
      EXPECT_EQ(CAppProfile("Tavoro Audio", "Tavoro MusicPlayer").GetProfileString("Resumable Files", "1", ""), "");
    }
  }
}

// A server that announces a session's total and then sends a chunk declared 2 GB long: the
// download ends at the first piece with the transfer error and keeps nothing to resume.
TEST_F(NetfetchTest, AChunkPastTheAnnouncedTotalEndsTheDownloadAndKeepsNoPartial) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece), "--oversend", "2000000000"});
  RunResult run = Fetch(Locator(server));
  EXPECT_EQ(run.status, 1);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "error -49");
  EXPECT_FALSE(std::filesystem::exists(Target()));
  m_registry.Reload();
  CAppProfile profile("Tavoro Audio", "Tavoro MusicPlayer");
  EXPECT_EQ(profile.GetProfileString("Resumable Files", "1", ""), "");
}

// A connection reset right after the session's description: the file is begun and registered
// before the session is asked to start, and that request is what fails. Run from the download
// folder, named relatively: the run says "partial" exactly when a file is on disk at the value the
// resume list holds, that value is absolute, and a run from another folder continues the file.
// A run that fails before it reaches the server still names the registered file it would continue.
TEST_F(NetfetchTest, AResetAfterTheDescriptionReportsTheRegisteredFileThatIsOnDisk) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece),
                         "--reset-after-description", "--drop-sessions", "1"});
  const std::string locator = Locator(server);
  const std::filesystem::path testFolder = std::filesystem::current_path();
  std::filesystem::current_path(m_folder.Path());
  RunResult first = RunProgram(Netfetch(), {"--wait", "5000", locator, "."}, 30000);
  std::filesystem::current_path(testFolder);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.front().rfind("error ", 0), 0u) << first.lines.front();
  m_registry.Reload();
  const std::string registered = CAppProfile("Tavoro Audio", "Tavoro MusicPlayer").GetProfileString("Resumable Files", "1", "");
  // The header and directory were written before the request failed: that file is the partial.
  ASSERT_EQ(first.status, 3) << first.lines.back();
  EXPECT_EQ(first.lines.back(), "partial " + Target());
  EXPECT_EQ(registered, Target());
  EXPECT_TRUE(std::filesystem::is_regular_file(Target()));
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(reader.Open(Target(), 0), media::kErrTrackPartial);
  reader.Close();

  // A run that fails before the description (its relay is not reached) leaves the file as it is
  // and says so.
  RunResult unreached = RunProgram(Netfetch(), {"--wait", "5000", "--set", "Use Proxy=2", "--set", "Proxy Name=127.0.0.1",
                                                "--set", "Proxy Port=1", locator, m_folder.Path().string()}, 30000);
  EXPECT_EQ(unreached.lines, (Lines{"error -38", "partial " + Target()}));
  EXPECT_EQ(unreached.status, 3);

  downloadtest::Folder elsewhere("netfetch_reset_elsewhere");
  RunResult second = RunProgram(Netfetch(), {"--wait", "5000", locator, elsewhere.Path().string()}, 30000);
  ASSERT_EQ(second.lines, (Lines{"finished " + Target()}));
  EXPECT_EQ(testsupport::ReadFileBytes(Target()), Expected(locator));
  m_registry.Reload();
  EXPECT_EQ(CAppProfile("Tavoro Audio", "Tavoro MusicPlayer").GetProfileString("Resumable Files", "1", ""), "");
}

// A relay name too long for a host name is refused, whatever its length: the download never goes
// around the relay the user chose, straight to the server.
TEST_F(NetfetchTest, ARelayNameTooLongForAHostIsRefusedNotGoneAround) {
  DeliveryServer server({"--track", SignedTrack(), "--session-piece", std::to_string(kPiece)});
  const std::string locator = Locator(server);
  for (const size_t length : {256u, 259u, 260u, 300u}) {
    SCOPED_TRACE(length);
    RunResult run = Fetch(locator, {"--wait", "5000", "--set", "Use Proxy=2", "--set", "Proxy Name=" + std::string(length, 'r'),
                                    "--set", "Proxy Port=1"});
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front().rfind("error ", 0), 0u) << run.lines.front();
    EXPECT_EQ(run.status, 1) << run.lines.back();
    EXPECT_FALSE(std::filesystem::exists(Target()));
  }
}

// Server names looked up through a name server of the test's own (tests/support/name_server.py),
// which answers late or never. netfetch runs in a mount namespace of its own, where the system's
// resolver files name that server and give it 30 s to answer; the rest of the system is left
// alone. A lookup that gets no answer ends within the player's own bound, and a name is looked
// up once for the request that names the server and the connection made right after it.
class SlowNameServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path folder = nettest::TempDir();
    m_resolv = (folder / "resolv.conf").string();
    m_hosts = (folder / "hosts").string();
    m_switch = (folder / "nsswitch.conf").string();
    m_log = (folder / "queries.log").string();
    std::ofstream(m_resolv) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    std::ofstream(m_hosts) << "127.0.0.1 localhost\n";
    std::ofstream(m_switch) << "hosts: files dns\n";
    std::filesystem::remove(m_log);
    if (nettest::RunProgram("unshare", {"-m", "true"}).status != 0) GTEST_SKIP() << "no mount namespace can be made here";
    m_server = std::make_unique<testsupport::ChildProcess>(
        nettest::Python(), std::vector<std::string>{NameServerScript(), "--answer", "late.test=127.0.0.1", "--delay-ms", "1000",
                                                    "--log", m_log, "--lifetime", "120"});
    std::string line;
    ASSERT_TRUE(m_server->ReadLine(line, 10000));
    if (line == "busy") GTEST_SKIP() << "port 53 of 127.0.0.1 is taken";
    ASSERT_EQ(line, "ready");
  }

  static std::string NameServerScript() {
    return (std::filesystem::path(TAVORO_TEST_DATA) / ".." / "support" / "name_server.py").string();
  }

  // netfetch with the resolver files above in place of the system's.
  RunResult Fetch(const std::string& locator) {
    std::vector<std::string> words{"-m", "sh", "-c",
                                   "mount --bind \"$1\" /etc/resolv.conf && mount --bind \"$2\" /etc/hosts && "
                                   "mount --bind \"$3\" /etc/nsswitch.conf && shift 3 && exec \"$@\"",
                                   "sh", m_resolv, m_hosts, m_switch, tavoro_sibling_program("netfetch"),
                                   "--wait", "5000", locator, m_folder.Path().string()};
    return nettest::RunProgram("unshare", words, 60000);
  }

  // The names asked for, one per query.
  Lines Queries() const {
    Lines names;
    std::ifstream in(m_log);
    for (std::string word, name, type; in >> word >> name >> type;) names.push_back(name);
    return names;
  }

  testsupport::RegistrySandbox m_registry;
  downloadtest::Folder m_folder{"host_lookup"};
  std::string m_resolv, m_hosts, m_switch, m_log;
  std::unique_ptr<testsupport::ChildProcess> m_server;
};

TEST_F(SlowNameServer, ANameWithoutAnAnswerFailsWithinTheLookupBound) {
  const auto start = std::chrono::steady_clock::now();
  RunResult run = Fetch("qvvs://silent.test:1/5/sine");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front().rfind("error ", 0), 0u) << run.lines.front();
  EXPECT_EQ(run.status, 1);
  // The resolver alone would wait its 30 s.
  EXPECT_GE(took, platform::kHostLookupLimitMs - 1000);
  EXPECT_LT(took, 25000);
  EXPECT_EQ(Queries(), Lines{"silent.test"});
}

TEST_F(SlowNameServer, ALateAnswerIsAskedForOnce) {
  DeliveryServer server({"--track", SignedTrack()});
  RunResult run = Fetch("qvvs://late.test:" + server.Delivery() + "/5/sine");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "finished " + m_folder.File("sine.vqt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Queries(), Lines{"late.test"});
}

}  // namespace

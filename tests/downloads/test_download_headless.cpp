// The program headless against the test delivery server: a track-link document of two download
// tracks whose songs share a title downloads into two track files (the list prompt answered
// No, the first target from the save dialog, the second named beside it with a 1), each
// byte-identical to the file the server says a session leaves, both in MASTER.QSI, and the
// finished list saved under the name chosen in a second save dialog joins MASTERTRACKS.QSI,
// whether the organizer's first-run load came before the player ended or not; with the
// connection dropped in the first download the list is kept, the next start offers it and Resume
// Now finishes both; a disk that fills up in the middle of a download is told as such, the
// partial file is kept and, once there is room, the next start finishes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "media/song_list.h"
#include "support/file_bytes.h"
#include "tests/app/player_process.h"
#include "tests/net/delivery_server_process.h"
#include "support/full_volume.h"
#include "support/saved_track_list.h"
#include "support/scoped_locale.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExitCode;
using apptest::PlayerSandbox;
using apptest::WaitForLine;

// The sample track: one entire song titled "Welcome", signed, that the player opens and plays.
std::string Welcome() { return std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1"; }

// The finished file the server's session leaves for locator.
std::string ExpectedFile(const std::string& locator, const std::string& path) {
  nettest::RunProgram(nettest::Python(), {nettest::ServerScript(), "--track", Welcome(), "--write-expected", path,
                                           "--expected-locator", locator});
  return testsupport::ReadFileText(path);
}

std::string LinkDocument(const std::vector<std::string>& locators) {
  std::string text = locators.front() + "\n<qvvl version=\"1.0\">\n<title>Two</title>\n<tracklist>\n";
  for (const std::string& locator : locators)
    text += "<track>\n<url>" + locator + "</url>\n<title>Welcome</title>\n<action>download</action>\n</track>\n";
  return text + "</tracklist>\n</qvvl>\n";
}

std::vector<std::string> PoolPaths(const std::string& pool) {
  media::CSongList list;
  std::vector<std::string> paths;
  if (list.Load(pool) != 0) return paths;
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry{};
    if (list.GetEntry(i, entry)) paths.emplace_back(entry.path);
  }
  return paths;
}

void ExitPlayer(const PlayerSandbox& sandbox, testsupport::ChildProcess& player, std::vector<std::string>* seen) {
  auto closer = sandbox.Start({"exitPlayer"});
  EXPECT_EQ(ExitCode(closer->Wait()), 0);
  EXPECT_TRUE(WaitForLine(player, "hand-over exitPlayer", seen));
  EXPECT_EQ(ExitCode(player.Wait()), 0);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class DownloadHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_sandbox.File("SongList"));
    fs::create_directories(m_sandbox.File("Tracks"));
    fs::create_directories(m_sandbox.File("chosen"));
  }
  std::string Locator(int number) const {
    return "qvvs://127.0.0.1:" + m_server->Delivery() + "/" + std::to_string(number) + "/Song";
  }
  std::string WriteLink() {
    const std::string link = m_sandbox.File("two.qvvs");
    std::ofstream(link) << LinkDocument({Locator(1), Locator(2)});
    return link;
  }

  PlayerSandbox m_sandbox;
  std::unique_ptr<nettest::DeliveryServer> m_server;
};

TEST_F(DownloadHeadless, TwoTracksOfOneTitleDownloadBesideEachOtherIntoThePool) {
  m_server = std::make_unique<nettest::DeliveryServer>(std::vector<std::string>{"--track", Welcome()});
  ASSERT_NE(m_server->delivery, 0);
  const std::string first = m_sandbox.File("chosen/Welcome.VQT");
  const std::string second = m_sandbox.File("chosen/Welcome1.VQT");
  const std::string saved = m_sandbox.File("chosen/Two.qsl");
  // The first save dialog names the first track; the second, once the list is done, names the
  // song list of what was downloaded.
  m_sandbox.WriteAnswers("box:1363 7\nsave " + m_sandbox.File("chosen/Welcome") + "\nsave " + saved + "\n");
  auto player = m_sandbox.Start({WriteLink()});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + first, &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + second, &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*player, "answer save " + saved, &seen)) << Joined(seen);
  // One list prompt and one target chosen; the second was named from its song.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "answer box:1363 7"), 1) << Joined(seen);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "answer save " + m_sandbox.File("chosen/Welcome")), 1) << Joined(seen);
  ExitPlayer(m_sandbox, *player, &seen);
  EXPECT_EQ(testsupport::ReadFileText(first), ExpectedFile(Locator(1), m_sandbox.File("expected1")));
  EXPECT_EQ(testsupport::ReadFileText(second), ExpectedFile(Locator(2), m_sandbox.File("expected2")));
  EXPECT_EQ(PoolPaths(m_sandbox.File("SongList/MASTER.QSI")), (std::vector<std::string>{first, second})) << Joined(seen);
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(testsupport::ReadSavedTrackList(m_sandbox.File("SongList/MASTERTRACKS.QSI")).paths, std::vector<std::string>{saved})
      << Joined(seen);
}

// A song title with accents names the second file of a list as any title does: the name is the
// title in the player's code page, stored on the disk in UTF-8; no second target is asked for.
TEST_F(DownloadHeadless, ASongTitleWithAccentsNamesTheNextFileOfTheList) {
  testsupport::ScopedLocale locale("en_US");  // the player's too
  const std::string wav = m_sandbox.File("tone.wav"), track = m_sandbox.File("accented.qv1");
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import wave,sys;w=wave.open(sys.argv[1],'wb');w.setnchannels(2);"
                         "w.setsampwidth(2);w.setframerate(44100);w.writeframes(bytes(44100*8));w.close()\" '" +
                         wav + "'").c_str()),
            0);
  ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --text '5=Caf\xC3\xA9 \xC3\xB1' --song '" + wav + "' '" + track +
                         "' > /dev/null").c_str()),
            0);
  m_server = std::make_unique<nettest::DeliveryServer>(std::vector<std::string>{"--track", track});
  ASSERT_NE(m_server->delivery, 0);
  m_sandbox.WriteAnswers("box:1363 7\nsave " + m_sandbox.File("chosen/First") + "\n");
  auto player = m_sandbox.Start({WriteLink()});
  std::vector<std::string> seen;
  // The player names its files in Windows-1252.
  ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + m_sandbox.File("chosen/First.VQT"), &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + m_sandbox.File("chosen/Caf\xE9 \xF1.VQT"), &seen)) << Joined(seen);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& l) { return l.rfind("answer save /", 0) == 0; }), 1)
      << Joined(seen);
  ExitPlayer(m_sandbox, *player, &seen);
  EXPECT_TRUE(fs::exists(fs::path(m_sandbox.File("chosen/Caf\xC3\xA9 \xC3\xB1.VQT")))) << "the name on the disk is UTF-8";
}

// In a UTF-8 locale the name the user gives the first download and the name the second takes
// from its song are the same letters: the second is numbered beside the first, every letter kept.
TEST_F(DownloadHeadless, InAUtf8LocaleTheUsersNameAndTheSongsNameAgree) {
  testsupport::ScopedLocale locale("C.UTF-8");  // the player's too
  const std::string wav = m_sandbox.File("tone.wav");
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import wave,sys;w=wave.open(sys.argv[1],'wb');w.setnchannels(2);"
                         "w.setsampwidth(2);w.setframerate(44100);w.writeframes(bytes(44100*8));w.close()\" '" +
                         wav + "'").c_str()),
            0);
  const std::string titles[] = {
      "Caf\xC3\xA9 M\xC3\xBCller",
      "Dvo\xC5\x99\xC3\xA1k \xC5\x81\xC3\xB3" "d\xC5\xBA \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 "
      "\xE6\x9D\xB1\xE4\xBA\xAC",
  };
  for (size_t i = 0; i < std::size(titles); ++i) {
    const std::string& title = titles[i];
    SCOPED_TRACE(title);
    const std::string track = m_sandbox.File("titled" + std::to_string(i) + ".qv1");
    ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --text '5=" + title + "' --song '" + wav + "' '" + track + "' > /dev/null").c_str()),
              0);
    m_server = std::make_unique<nettest::DeliveryServer>(std::vector<std::string>{"--track", track});
    ASSERT_NE(m_server->delivery, 0);
    const std::string folder = m_sandbox.File("chosen" + std::to_string(i) + "/");
    fs::create_directories(folder);
    m_sandbox.WriteAnswers("box:1363 7\nsave " + folder + title + "\n");
    auto player = m_sandbox.Start({WriteLink()});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + folder + title + ".VQT", &seen)) << Joined(seen);
    ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + folder + title + "1.VQT", &seen)) << Joined(seen);
    ExitPlayer(m_sandbox, *player, &seen);
    std::set<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(folder)) onDisk.insert(entry.path().filename().string());
    EXPECT_EQ(onDisk, (std::set<std::string>{title + ".VQT", title + "1.VQT"}));
    m_server.reset();
  }
}

TEST_F(DownloadHeadless, AListCutInItsFirstDownloadIsOfferedAtTheNextStartAndFinishes) {
  m_server = std::make_unique<nettest::DeliveryServer>(
      std::vector<std::string>{"--track", Welcome(), "--drop-after", "12000", "--drop-sessions", "1"});
  ASSERT_NE(m_server->delivery, 0);
  const std::string first = m_sandbox.File("chosen/Welcome.VQT");
  const std::string second = m_sandbox.File("chosen/Welcome1.VQT");
  m_sandbox.WriteAnswers("box:1363 7\nsave " + m_sandbox.File("chosen/Welcome") + "\nbox:1339 1\n");
  auto player = m_sandbox.Start({WriteLink()});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:1339 1", &seen)) << Joined(seen);
  ExitPlayer(m_sandbox, *player, &seen);
  EXPECT_TRUE(fs::exists(first)) << "the partial file is kept";
  EXPECT_FALSE(fs::exists(second));

  // The second track was never begun: its target is chosen now.
  m_sandbox.WriteAnswers("dlg:516 1\nbox:1363 7\nsave " + m_sandbox.File("chosen/Welcome1") + "\n");
  auto again = m_sandbox.Start({});
  seen.clear();
  ASSERT_TRUE(WaitForLine(*again, "answer dlg:516 1", &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*again, "WM_ORGANIZER_ADD_TRACK " + first, &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*again, "WM_ORGANIZER_ADD_TRACK " + second, &seen)) << Joined(seen);
  ExitPlayer(m_sandbox, *again, &seen);
  EXPECT_EQ(testsupport::ReadFileText(first), ExpectedFile(Locator(1), m_sandbox.File("expected1")));
  EXPECT_EQ(testsupport::ReadFileText(second), ExpectedFile(Locator(2), m_sandbox.File("expected2")));
}

// The disk fills up while a track downloads (a tmpfs of its own stands for it; without the right
// to mount one the test is skipped): the user is told that there is no room, not that a file
// would not open, and the download ends kept for later. Once there is room again the next start
// offers it, and Resume Now finishes the server's file.
TEST_F(DownloadHeadless, ADiskThatFillsUpMidDownloadKeepsThePartialFileToFinishLater) {
  testsupport::FullVolume volume(m_sandbox.File("volume"));
  if (!volume.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  // The server holds back all but the session's first chunk until the disk is full.
  m_server = std::make_unique<nettest::DeliveryServer>(
      std::vector<std::string>{"--track", Welcome(), "--stall-after-type", "0x100C", "--stall-until-signal"});
  ASSERT_NE(m_server->delivery, 0);
  const std::string link = m_sandbox.File("one.qvvs");
  std::ofstream(link) << Locator(1) << "\n";
  const std::string target = m_sandbox.File("volume/Welcome.VQT");
  m_sandbox.WriteAnswers("save " + m_sandbox.File("volume/Welcome") + "\nbox:3034 1\n");
  auto player = m_sandbox.Start({link});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "status Downloading", &seen)) << Joined(seen);
  ASSERT_TRUE(volume.Fill());
  ASSERT_TRUE(m_server->ReleaseStalls());
  ASSERT_TRUE(WaitForLine(*player, "answer box:", &seen, true)) << Joined(seen);
  EXPECT_EQ(seen.back(), "answer box:3034 1") << "the disk is full: " << Joined(seen);
  ExitPlayer(m_sandbox, *player, &seen);
  ASSERT_TRUE(fs::exists(target)) << "the partial file is kept";

  volume.Free();
  m_sandbox.WriteAnswers("dlg:516 1\n");
  auto again = m_sandbox.Start({});
  seen.clear();
  ASSERT_TRUE(WaitForLine(*again, "answer dlg:516 1", &seen)) << Joined(seen);
  ASSERT_TRUE(WaitForLine(*again, "WM_ORGANIZER_ADD_TRACK " + target, &seen)) << Joined(seen);
  ExitPlayer(m_sandbox, *again, &seen);
  EXPECT_EQ(testsupport::ReadFileText(target), ExpectedFile(Locator(1), m_sandbox.File("expected1")));
}

// A single-locator document as text editors save it: the locator and a line end (LF, CR LF), or
// blanks after it. The locator is read without them, so the download's resume text is the
// locator itself and the finished file is the server's, byte for byte.
TEST_F(DownloadHeadless, ASingleLocatorDocumentDownloadsTheServersFileWhateverItsLineEnd) {
  m_server = std::make_unique<nettest::DeliveryServer>(std::vector<std::string>{"--track", Welcome()});
  ASSERT_NE(m_server->delivery, 0);
  const std::string expected = ExpectedFile(Locator(1), m_sandbox.File("expected1"));
  const struct {
    const char* name;
    const char* end;
  } cases[] = {{"lf", "\n"}, {"crlf", "\r\n"}, {"blanks", " \t \n"}, {"blanks_crlf", "  \r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A player of its own each time: no pool or pending download of the run before.
    PlayerSandbox sandbox;
    fs::create_directories(sandbox.File("SongList"));
    fs::create_directories(sandbox.File("chosen"));
    const std::string link = sandbox.File(std::string(c.name) + ".qvvs");
    std::ofstream(link, std::ios::binary) << Locator(1) << c.end;
    const std::string target = sandbox.File("chosen/Welcome.VQT");
    sandbox.WriteAnswers("save " + sandbox.File("chosen/Welcome") + "\n");
    auto player = sandbox.Start({link});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "WM_ORGANIZER_ADD_TRACK " + target, &seen)) << Joined(seen);
    ExitPlayer(sandbox, *player, &seen);
    EXPECT_TRUE(testsupport::ReadFileText(target) == expected) << "the download differs from the server's file";
  }
}

}  // namespace

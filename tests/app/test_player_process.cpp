// The player program as the user starts it: one instance at a time, later starts handing their
// file to it, "exitPlayer" closing it, and files of each kind played to the WAV-file backend with
// the samples of their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/player_messages.h"
#include "platform/instance_handover.h"
#include "platform/registry.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"
#include "tests/app/player_process.h"
#include "tests/app/song_lists.h"
#include "tests/support/environment_override.h"
#include "tests/support/file_bytes.h"
#include "tests/support/full_volume.h"
#include "tests/support/open_files.h"

namespace {

using testsupport::ExitCode;
using apptest::ExitPlayer;
using apptest::PlayerSandbox;
using apptest::WaitForLine;

std::string Data(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/" + name; }

using testsupport::WavData;


// A player that hangs while it keeps repainting prints a line now and then: the wait for a line
// that never comes must still give up at its bound, so that the test fails instead of hanging.
TEST(PlayerProcess, AWaitForALineEndsAtItsBoundWhileTheProgramKeepsPrinting) {
  testsupport::ChildProcess chatty("/bin/sh", {"-c", "while :; do echo painted; sleep 0.02; done"});
  ASSERT_TRUE(chatty.Started());
  std::vector<std::string> seen;
  EXPECT_FALSE(WaitForLine(chatty, "finished", &seen, false, 500));
  EXPECT_TRUE(chatty.TimedOut());
  EXPECT_FALSE(seen.empty()) << "the lines printed meanwhile are kept";
}

// Reading a program's whole output has one bound, which a program that keeps printing cannot
// stretch; it is then killed, so that the wait for its end returns. A program that ends gives
// every line.
TEST(PlayerProcess, ReadingAllOfAProgramsOutputEndsAtItsBoundAndKillsAProgramThatKeepsPrinting) {
  testsupport::ChildProcess chatty("/bin/sh", {"-c", "while :; do echo painted; sleep 0.02; done"});
  ASSERT_TRUE(chatty.Started());
  EXPECT_FALSE(chatty.ReadAllLines(500).empty()) << "the lines printed meanwhile are kept";
  EXPECT_TRUE(chatty.TimedOut());
  const int status = chatty.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  testsupport::ChildProcess brief("/bin/sh", {"-c", "echo one; sleep 0.2; echo two"});
  EXPECT_EQ(brief.ReadAllLines(30000), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(brief.TimedOut());
  EXPECT_EQ(ExitCode(brief.Wait()), 0);
}

// A program's end is clean with exit code 0, or when only the leak checker's own thread failed
// at its exit; a reported leak, another signal or another exit code is not.
TEST(PlayerProcess, AnEndIsCleanOnlyWithExitCodeZeroOrTheLeakCheckersOwnFailure) {
  const std::string checkerFailed = "==7==LeakSanitizer has encountered a fatal error.";
  const std::string leak = "==7==ERROR: LeakSanitizer: detected memory leaks";
  struct Case {
    const char* script;
    std::vector<std::string> lines;
    bool clean;
  };
  const std::vector<Case> cases = {
      {"exit 0", {}, true},
      {"exit 1", {}, false},
      {"exit 1", {checkerFailed}, true},
      {"kill -ABRT $$", {}, false},
      {"kill -ABRT $$", {"Tracer caught signal 11: addr=0x0", checkerFailed}, true},
      {"kill -ABRT $$", {checkerFailed, leak}, false},
      {"kill -ABRT $$", {leak}, false},
      {"kill -SEGV $$", {"==7==ERROR: AddressSanitizer: SEGV on unknown address"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " / " + testing::PrintToString(c.lines));
    testsupport::ChildProcess program("/bin/sh", {"-c", c.script});
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(testsupport::EndedCleanly(program.Wait(), c.lines), c.clean);
  }
}

// A logout or a shutdown (SIGTERM) and a closed terminal (SIGHUP) ask the player to end: it ends
// as by its Exit, and what only the exit writes, here the recent files, is kept for the next start.
TEST(PlayerProcess, ASignalToEndClosesThePlayerAsItsExitDoesAndKeepsTheRecentFiles) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    PlayerSandbox sandbox;
    const std::string wav = sandbox.File("Remembered tune.wav");
    std::filesystem::copy_file(Data("wav/sine_s16_stereo_44100.wav"), wav);
    auto player = sandbox.Start({wav});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "open 0 " + wav, &seen));
    ASSERT_EQ(kill(player->Pid(), signal), 0);
    const std::vector<std::string> rest = player->ReadAllLines(30000);
    const int status = player->Wait();
    EXPECT_TRUE(testsupport::EndedCleanly(status, rest)) << apptest::EndText(status) << testing::PrintToString(rest);
    std::ifstream store(sandbox.File("HKEY_CURRENT_USER.ini"));
    const std::string stored((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("Remembered tune.wav"), std::string::npos) << "the recent files were not written:\n" << stored;
  }
}

// A player killed (or hung, then killed) before it took what later starts handed it leaves those
// entries in the queue: the next start runs its own file, not a stale one, and is not closed by
// a stale "exitPlayer". The file a start opens joins the organizer's pool, as a handed-over one
// does, though the organizer is made after the file opened.
TEST(PlayerProcess, AStartAfterAKilledPlayerRunsItsOwnFileAndItJoinsThePool) {
  PlayerSandbox sandbox;
  const std::string stale = Data("wav/sine_s16_mono_11025.wav");
  {
    const testsupport::EnvironmentOverride runtime("XDG_RUNTIME_DIR", sandbox.Runtime().c_str());
    ASSERT_TRUE(platform::WriteHandOver(app::kInstanceName, stale));
    ASSERT_TRUE(platform::WriteHandOver(app::kInstanceName, "exitPlayer"));
  }
  const std::string wav = sandbox.File("Started tune.wav");
  std::filesystem::copy_file(Data("wav/sine_s16_stereo_44100.wav"), wav);
  auto player = sandbox.Start({wav});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "open 0 " + wav, &seen));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  const std::vector<std::string> last = ExitPlayer(sandbox, *player);
  seen.insert(seen.end(), last.begin(), last.end());
  for (const std::string& line : seen) EXPECT_EQ(line.find(stale), std::string::npos) << line;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "hand-over exitPlayer"), 0) << "only the test's own exitPlayer";
  std::ifstream pool(sandbox.File("SongList/MASTER.QSI"), std::ios::binary);
  const std::string held((std::istreambuf_iterator<char>(pool)), std::istreambuf_iterator<char>());
  EXPECT_NE(held.find(wav), std::string::npos) << "the started file is not in the pool";
}

TEST(PlayerProcess, ALaterStartHandsItsFileToTheFirstWhichPlaysIt) {
  PlayerSandbox sandbox;
  const std::string played = sandbox.File("played.wav");
  auto first = sandbox.Start({}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*first, "instance first", &seen));
  const std::string wav = Data("wav/sine_s16_stereo_44100.wav");
  auto second = sandbox.Start({wav});
  std::vector<std::string> secondSeen;
  EXPECT_TRUE(WaitForLine(*second, "instance handed-over", &secondSeen));
  EXPECT_EQ(ExitCode(second->Wait()), 0);
  ASSERT_TRUE(WaitForLine(*first, "hand-over " + wav, &seen));
  ASSERT_TRUE(WaitForLine(*first, "open 0 " + wav, &seen));
  ASSERT_TRUE(WaitForLine(*first, "finished", &seen));
  ExitPlayer(sandbox, *first);
  EXPECT_EQ(WavData(played), WavData(wav));
}

TEST(PlayerProcess, ThreeStartsAtOnceLeaveOnePlayer) {
  PlayerSandbox sandbox;
  std::vector<std::unique_ptr<testsupport::ChildProcess>> starts;
  for (int i = 0; i < 3; ++i) starts.push_back(sandbox.Start({}));
  int first = -1, handedOver = 0;
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*starts[i], "instance ", &seen, true));
    if (seen.back() == "instance first") {
      EXPECT_EQ(first, -1) << "two first instances";
      first = i;
    } else {
      ++handedOver;
      EXPECT_EQ(ExitCode(starts[i]->Wait()), 0);
    }
  }
  ASSERT_NE(first, -1);
  EXPECT_EQ(handedOver, 2);
  ExitPlayer(sandbox, *starts[first]);
}

// Every start looks for the player in the same runtime folder, also when XDG_RUNTIME_DIR is
// missing (the player's toolkit makes it once the player runs) or its folder cannot be used: a
// later start hands its file over, and exitPlayer closes the player.
TEST(PlayerProcess, ALaterStartFindsThePlayerWhateverStateXdgRuntimeDirIsIn) {
  const struct {
    const char* what;
    std::function<void(const std::string& runtime)> prepare;
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"its tavoro folder taken by a file", [](const std::string& runtime) {
         ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
         testsupport::WriteFileText(runtime + "/tavoro", "");
       }},
  };
  const std::string wav = Data("wav/sine_s16_mono_11025.wav");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerSandbox sandbox;
    const std::string runtime = sandbox.File("norun");
    c.prepare(runtime);
    ASSERT_EQ(mkdir(sandbox.File("tmp").c_str(), 0700), 0);
    const std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + sandbox.File("tmp")};
    auto first = sandbox.Start({}, {}, environment);
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*first, "instance first", &seen));
    auto second = sandbox.Start({wav}, {}, environment);
    std::vector<std::string> secondSeen;
    ASSERT_TRUE(WaitForLine(*second, "instance ", &secondSeen, true));
    ASSERT_EQ(secondSeen.back(), "instance handed-over") << "a second player runs";
    EXPECT_EQ(ExitCode(second->Wait()), 0);
    ASSERT_TRUE(WaitForLine(*first, "open 0 " + wav, &seen));
    ExitPlayer(sandbox, *first, environment);
  }
}

TEST(PlayerProcess, ExitPlayerWithNoPlayerRunningEndsAtOnceAndSaysNothing) {
  PlayerSandbox sandbox;
  auto closer = sandbox.Start({"exitPlayer"});
  std::vector<std::string> seen;
  EXPECT_FALSE(WaitForLine(*closer, "instance first", &seen));
  EXPECT_EQ(ExitCode(closer->Wait()), 0);
  for (const std::string& line : seen) EXPECT_NE(line.rfind("answer box", 0), 0u) << line;
  // Nothing is left for a player that starts later.
  auto player = sandbox.Start({});
  seen.clear();
  ASSERT_TRUE(WaitForLine(*player, "instance first", &seen));
  ExitPlayer(sandbox, *player);
  for (const std::string& line : seen) EXPECT_NE(line, "hand-over exitPlayer");
}

// A file manager opening eight selected files starts the player eight times at once: every
// file reaches the running player, none replaced by another.
TEST(PlayerProcess, EightStartsAtOnceEachHandTheirFileToTheRunningPlayer) {
  PlayerSandbox sandbox;
  auto player = sandbox.Start({});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "instance first", &seen));
  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(Data("wav/sine_s16_mono_11025.wav"));
  std::vector<std::string> files;
  std::vector<std::unique_ptr<testsupport::ChildProcess>> starts;
  for (int i = 0; i < 8; ++i) {
    files.push_back(sandbox.File("selected" + std::to_string(i) + ".wav"));
    std::ofstream(files.back(), std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  for (const std::string& file : files) starts.push_back(sandbox.Start({file}));
  for (auto& start : starts) {
    EXPECT_TRUE(WaitForLine(*start, "instance handed-over", nullptr));
    EXPECT_EQ(ExitCode(start->Wait()), 0);
  }
  std::vector<std::string> handedOver, opened;
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (opened.size() < files.size() && player->ReadLineBefore(line, deadline)) {
    if (line.rfind("hand-over ", 0) == 0) handedOver.push_back(line.substr(10));
    if (line.rfind("open 0 ", 0) == 0) opened.push_back(line.substr(7));
  }
  // Each opened in the order it was handed over.
  EXPECT_EQ(opened, handedOver);
  std::sort(handedOver.begin(), handedOver.end());
  EXPECT_EQ(handedOver, files);
  ExitPlayer(sandbox, *player);
}

TEST(PlayerProcess, TheWordExitPlayerOnlyInItsExactCaseClosesThePlayer) {
  PlayerSandbox sandbox;
  auto player = sandbox.Start({});
  ASSERT_TRUE(WaitForLine(*player, "instance first", nullptr));
  // Another case is a document name like any other: a missing file.
  auto other = sandbox.Start({"exitplayer"});
  EXPECT_EQ(ExitCode(other->Wait()), 0);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:3051", &seen, true));
  ExitPlayer(sandbox, *player);
}

TEST(PlayerProcess, ALinearPcmTrackFilePlaysItsSamplesUnderItsTitle) {
  PlayerSandbox sandbox;
  const std::string track = sandbox.File("t.qv1");
  const std::string wav = Data("wav/sine_s16_stereo_44100.wav");
  ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --text 5='Sine Track' --song '" + wav + "' '" + track + "'").c_str()), 0);
  const std::string played = sandbox.File("played.wav");
  auto player = sandbox.Start({track}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "title Sine Track", &seen));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  ExitPlayer(sandbox, *player);
  EXPECT_EQ(WavData(played), WavData(wav));
}

TEST(PlayerProcess, ASongListPlaysEntryByEntryAndSkipsAMissingOne) {
  PlayerSandbox sandbox;
  const std::string a = Data("wav/sine_s16_mono_11025.wav");
  const std::string gone = sandbox.File("gone.wav");
  const std::string c = Data("wav/sine_s16_stereo_44100.wav");
  const std::string path = sandbox.File("three.qsl");
  ASSERT_EQ(apptest::WriteLocalList(path, {a, gone, c}), 0);
  const std::string played = sandbox.File("played.wav");
  auto player = sandbox.Start({path}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  ASSERT_TRUE(WaitForLine(*player, "answer box:3051", &seen, true));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  // Continuous play is off: after the last entry the player stops there.
  ASSERT_TRUE(WaitForLine(*player, "status Ready", &seen));
  ExitPlayer(sandbox, *player);
  EXPECT_EQ(WavData(played), WavData(c));
}

TEST(PlayerProcess, ATrackLinkDocumentOpensItsTracksAsAList) {
  PlayerSandbox sandbox;
  const std::string link = sandbox.File("shop.qvv");
  std::ofstream(link) << "qvv://127.0.0.1:9/7/First\n<qvvl version=\"1.0\">\n<title>Shop</title>\n<tracklist>\n"
                         "<track>\n<url>qvv://127.0.0.1:9/7/First</url>\n<title>First</title>\n<action>stream</action>\n</track>\n"
                         "<track>\n<url>qvv://127.0.0.1:9/8/Second</url>\n<title>Second</title>\n</track>\n</tracklist>\n";
  auto player = sandbox.Start({link});
  std::vector<std::string> seen;
  // Its first track is a server track: without network delivery the service cannot be reached,
  // and no other protocol is offered, so the user sees the server error.
  ASSERT_TRUE(WaitForLine(*player, "answer box:1329", &seen, true));
  ExitPlayer(sandbox, *player);
}

TEST(PlayerProcess, AnMp3FilePlaysTheSamplesOfAnIndependentDecode) {
  PlayerSandbox sandbox;
  const std::string mp3 = Data("mp3file/cbr_m2_22k_mono.mp3");
  const std::string played = sandbox.File("played.wav");
  auto player = sandbox.Start({mp3}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "open 0 " + mp3, &seen));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  ExitPlayer(sandbox, *player);
  // mpg123's decode, which has the decoder's start-up delay in front of ours.
  constexpr size_t kDecoderDelay = 1633;
  const std::vector<uint8_t> raw = testsupport::ReadFileBytes(Data("mp3file/cbr_m2_22k_mono.s16"));
  const std::vector<uint8_t> ours = WavData(played);
  ASSERT_EQ(ours.size(), raw.size() - 2 * kDecoderDelay);
  int worst = 0;
  for (size_t i = 0; i + 1 < ours.size(); i += 2) {
    const int a = static_cast<int16_t>(ours[i] | ours[i + 1] << 8);
    const int b = static_cast<int16_t>(raw[i + 2 * kDecoderDelay] | raw[i + 2 * kDecoderDelay + 1] << 8);
    worst = std::max(worst, std::abs(a - b));
  }
  EXPECT_LE(worst, 2);
}

// A file played to its end leaves the player stopped ("Ready"), and a stopped player holds no
// sound device: another program may take the card. The WAV file it plays into stands for the
// card. Every kind of file, whichever chain plays it.
TEST(PlayerProcess, AFilePlayedToItsEndLetsTheSoundDeviceGo) {
  PlayerSandbox sandbox;
  const std::string wav = Data("wav/sine_s16_mono_11025.wav");
  const std::string track = sandbox.File("pcm.qv1");
  ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --song '" + wav + "' '" + track + "'").c_str()), 0);
  for (const std::string& file : {wav, Data("mp3file/cbr_m2_22k_mono.mp3"), track}) {
    SCOPED_TRACE(file);
    const std::string played = sandbox.File("played.wav");
    auto player = sandbox.Start({file}, played);
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
    ASSERT_TRUE(WaitForLine(*player, "status ", &seen, true));
    EXPECT_EQ(seen.back(), "status Ready");
    EXPECT_FALSE(testsupport::HoldsOpen(played, player->Pid())) << "the stopped player still holds the device";
    ExitPlayer(sandbox, *player);
  }
}

TEST(PlayerProcess, AnMp3WhoseTagsGiveNoTitleIsShownByItsFileName) {
  // lame's file carries an ID3v2 tag with no title and no ID3v1 tag: the face and the window
  // show the file's name, as the organizer does, never "Title Unknown".
  PlayerSandbox sandbox;
  const std::string mp3 = sandbox.File("Evening Walk.mp3");
  std::filesystem::copy_file(Data("mp3file/cbr_m1_48k_info_id3v2.mp3"), mp3);
  auto player = sandbox.Start({mp3});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "title Evening Walk", &seen));
  ASSERT_TRUE(WaitForLine(*player, "open 0 " + mp3, &seen));
  ExitPlayer(sandbox, *player);
}

// Sets "Continuous Play" in the sandbox's settings store before the player starts.
void SetContinuousPlay(const PlayerSandbox& sandbox, bool on) {
  platform::CloseRegistryStore();
  setenv("TAVORO_REGISTRY_DIR", sandbox.File("").c_str(), 1);
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
  ASSERT_TRUE(key);
  key->SetDword("Continuous Play", on ? 1 : 0);
  EXPECT_TRUE(key->Flush());
  platform::CloseRegistryStore();
  unsetenv("TAVORO_REGISTRY_DIR");
}

// Tracks that open but cannot play: an MP3 in free format, which the decoder refuses, and a
// track file whose AAC song uses noise substitution, which the AAC decoder refuses.
std::vector<std::string> UnplayableTracks(const PlayerSandbox& sandbox) {
  const std::string track = sandbox.File("refused_aac.qv1");
  const std::string made = std::string(TRACKGEN_PATH) + " --song '" + Data("aac/pns_stereo_44100.aac") + "' '" + track + "'";
  EXPECT_EQ(std::system(made.c_str()), 0);
  return {Data("mp3/l3_m1_48k_free_format.mp3"), track};
}

size_t CountPrefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Reads to the end of the player's output after closing it.
std::vector<std::string> ExitAndReadAll(const PlayerSandbox& sandbox, testsupport::ChildProcess& player,
                                        std::vector<std::string> seen) {
  auto closer = sandbox.Start({"exitPlayer"});
  EXPECT_EQ(ExitCode(closer->Wait()), 0);
  const std::vector<std::string> rest = player.ReadAllLines(30000);
  seen.insert(seen.end(), rest.begin(), rest.end());
  // A player that does not end fails the test instead of holding the suite.
  if (player.TimedOut()) ADD_FAILURE() << "the player did not end after exitPlayer; last line: " << (seen.empty() ? "" : seen.back());
  EXPECT_TRUE(testsupport::EndedCleanly(player.Wait(), rest)) << testing::PrintToString(rest);
  return seen;
}

TEST(PlayerProcess, ContinuousPlayNeverStartsAFailedTrackAgain) {
  PlayerSandbox sandbox;
  SetContinuousPlay(sandbox, true);
  for (const std::string& track : UnplayableTracks(sandbox)) {
    SCOPED_TRACE(track);
    auto player = sandbox.Start({track});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "open 0 " + track, &seen));
    ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
    // What the end led to: the stopped player, not the same track once more.
    ASSERT_TRUE(WaitForLine(*player, "status ", &seen, true));
    EXPECT_EQ(seen.back(), "status Ready");
    seen = ExitAndReadAll(sandbox, *player, seen);
    EXPECT_EQ(CountPrefixed(seen, "answer box:"), 1u);
    EXPECT_EQ(CountPrefixed(seen, "finished"), 1u);
  }
}

TEST(PlayerProcess, AListPlaysPastItsFailedEntriesAndStopsAfterARoundOfFailures) {
  PlayerSandbox sandbox;
  const std::vector<std::string> bad = UnplayableTracks(sandbox);
  const std::string good = Data("wav/sine_s16_mono_11025.wav");
  struct Case {
    const char* name;
    bool continuous;
    std::vector<std::string> entries;
    size_t ends;      // entries that ended, the failed ones and the good one
    size_t messages;  // one for each failure
    bool plays;       // the good entry
  };
  const Case cases[] = {
      {"three failures, then a good entry", false, {bad[0], bad[1], bad[0], good}, 4, 3, true},
      {"only failures, continuous", true, {bad[0], bad[1], bad[0]}, 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetContinuousPlay(sandbox, c.continuous);
    const std::string list = sandbox.File("failing.qsl");
    ASSERT_EQ(apptest::WriteLocalList(list, c.entries), 0);
    const std::string played = sandbox.File("played.wav");
    std::remove(played.c_str());
    auto player = sandbox.Start({list}, played);
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.ends; ++i) ASSERT_TRUE(WaitForLine(*player, "finished", &seen)) << testing::PrintToString(seen);
    // After the last entry, or after a whole round of failures, the player stops.
    ASSERT_TRUE(WaitForLine(*player, "status ", &seen, true)) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "status Ready");
    seen = ExitAndReadAll(sandbox, *player, seen);
    EXPECT_EQ(CountPrefixed(seen, "answer box:"), c.messages);
    EXPECT_EQ(CountPrefixed(seen, "finished"), c.ends);
    if (c.plays) {
      EXPECT_EQ(WavData(played), WavData(good));
    }
  }
}

// A sound device that fails while it plays (a card unplugged; here the disk under the WAV file
// fills) is told to the user, and the player stops, rather than showing "Playing" over silence
// for ever. The stop is no end of the track ("finished"), which would go on to a next one.
TEST(PlayerProcess, ASoundDeviceThatFailsWhilePlayingIsToldAndThePlayerStops) {
  PlayerSandbox sandbox;
  const testsupport::FullVolume small(sandbox.File("small"), 64);
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const std::string played = sandbox.File("small/played.wav");
  auto player = sandbox.Start({Data("mp3file/long_cbr_lame_noheader.mp3")}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:", &seen, true)) << testing::PrintToString(seen);
  ASSERT_TRUE(WaitForLine(*player, "status Ready", &seen)) << testing::PrintToString(seen);
  seen = ExitAndReadAll(sandbox, *player, seen);
  EXPECT_EQ(CountPrefixed(seen, "answer box:"), 1u) << testing::PrintToString(seen);
  EXPECT_EQ(CountPrefixed(seen, "finished"), 0u) << testing::PrintToString(seen);
}

}  // namespace

namespace {

// A WAV file of silence lasting that many seconds (8000 Hz, 8-bit mono): long enough that what
// a test does while it plays is done before its end.
void WriteSilentWav(const std::string& path, int seconds) {
  const uint32_t bytes = 8000u * static_cast<uint32_t>(seconds);
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << le32(36 + bytes) << "WAVEfmt " << le32(16) << std::string{1, 0, 1, 0} << le32(8000) << le32(8000)
      << std::string{1, 0, 8, 0} << "data" << le32(bytes) << std::string(bytes, '\x80');
}

// The player started as "cd FOLDER && TavoroPlayer -nologo ARGUMENTS" starts it.
std::unique_ptr<testsupport::ChildProcess> StartIn(const PlayerSandbox& sandbox, const std::string& folder,
                                                   const std::vector<std::string>& arguments, const std::string& played = {}) {
  std::vector<std::string> words{"-c", "cd \"$0\" && exec \"$@\" 2>&1", folder, PLAYER_PATH, "-nologo"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return std::make_unique<testsupport::ChildProcess>("/bin/sh", words, sandbox.Environment(played));
}

}  // namespace

// A file named from the folder the user is in opens from there, by its plain name, at the first
// start and when a later start in another folder hands it over; a name that is not there is told, and a later start
// that names no file (none, or only a switch) only brings the player forward: both leave the
// playing track playing to its end.
TEST(PlayerProcess, AFileNamedFromTheStartingFolderOpensAtTheFirstStartAndWhenHandedOver) {
  PlayerSandbox sandbox;
  ASSERT_TRUE(std::filesystem::create_directories(sandbox.File("first")) && std::filesystem::create_directories(sandbox.File("second")));
  // The folders as the program reads its current folder: no link in their names.
  const std::string first = std::filesystem::canonical(sandbox.File("first")).string() + "/";
  const std::string second = std::filesystem::canonical(sandbox.File("second")).string() + "/";
  std::filesystem::copy_file(Data("wav/sine_s16_mono_11025.wav"), first + "song.wav");
  WriteSilentWav(second + "long.wav", 3);
  // The null device plays in real time: the long track still plays when the missing name comes.
  auto player = StartIn(sandbox, first, {"song.wav"});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "open 0 " + first + "song.wav", &seen)) << testing::PrintToString(seen);
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  // Typed with "." and ".." parts, it is still opened by its one plain name.
  auto later = StartIn(sandbox, second, {"../second/./long.wav"});
  EXPECT_EQ(ExitCode(later->Wait()), 0);
  ASSERT_TRUE(WaitForLine(*player, "open 0 " + second + "long.wav", &seen)) << testing::PrintToString(seen);
  auto missing = StartIn(sandbox, second, {"missing.wav"});
  EXPECT_EQ(ExitCode(missing->Wait()), 0);
  ASSERT_TRUE(WaitForLine(*player, "open -6 " + second + "missing.wav", &seen)) << testing::PrintToString(seen);
  const size_t told = seen.size();
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"-nologo"}}) {
    auto naming = StartIn(sandbox, second, arguments);
    EXPECT_EQ(ExitCode(naming->Wait()), 0);
    ASSERT_TRUE(WaitForLine(*player, "hand-over ", &seen)) << testing::PrintToString(seen);
  }
  // The long track plays on to its own end (the end of a closed track is never reported).
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen)) << testing::PrintToString(seen);
  for (size_t i = told; i < seen.size(); ++i) EXPECT_NE(seen[i], "title Untitled") << "closed before its end";
  seen = ExitAndReadAll(sandbox, *player, seen);
  EXPECT_EQ(CountPrefixed(seen, "answer box:3051"), 1u);
}

// A file whose name is not UTF-8 (a Latin-1 e acute) is there, but the player's texts cannot
// hold its name: the user is told so, at the first start and by a later start, which hands
// nothing over; nothing is opened and nothing is said to be missing.
TEST(PlayerProcess, AFileNameTheLanguageSettingCannotHoldIsToldAtTheFirstStartAndByALaterOne) {
  PlayerSandbox sandbox;
  const std::string cafe = sandbox.File("Caf\xE9.wav");
  std::filesystem::copy_file(Data("wav/sine_s16_mono_11025.wav"), cafe);
  auto player = sandbox.Start({cafe});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:3052", &seen, true)) << testing::PrintToString(seen);
  ASSERT_TRUE(WaitForLine(*player, "instance first", &seen)) << testing::PrintToString(seen);
  auto later = sandbox.Start({cafe});
  const std::vector<std::string> told = later->ReadAllLines(30000);
  EXPECT_EQ(ExitCode(later->Wait()), 0);
  EXPECT_EQ(CountPrefixed(told, "answer box:3052"), 1u) << testing::PrintToString(told);
  EXPECT_EQ(CountPrefixed(told, "instance "), 0u) << testing::PrintToString(told);
  // A plain name taken from a folder whose own name the texts cannot hold: the same.
  const std::string folder = sandbox.File("Caf\xE9 dir/");
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  std::filesystem::copy_file(Data("wav/sine_s16_mono_11025.wav"), folder + "plain.wav");
  auto inFolder = StartIn(sandbox, folder, {"plain.wav"});
  const std::vector<std::string> toldInFolder = inFolder->ReadAllLines(30000);
  EXPECT_EQ(ExitCode(inFolder->Wait()), 0);
  EXPECT_EQ(CountPrefixed(toldInFolder, "answer box:3052"), 1u) << testing::PrintToString(toldInFolder);
  EXPECT_EQ(CountPrefixed(toldInFolder, "instance "), 0u) << testing::PrintToString(toldInFolder);
  seen = ExitAndReadAll(sandbox, *player, seen);
  EXPECT_EQ(CountPrefixed(seen, "answer box:"), 1u) << testing::PrintToString(seen);
  EXPECT_EQ(CountPrefixed(seen, "open "), 0u) << testing::PrintToString(seen);
  EXPECT_EQ(CountPrefixed(seen, "hand-over "), 1u) << "only the closing word";
}

// Continuous Play round a list of a track that fails and a good one: the failure is told once
// and the good track plays on, round after round, without the failed one.
TEST(PlayerProcess, ContinuousPlayTellsAFailedEntryOnceAndPlaysTheRestRoundAndRound) {
  PlayerSandbox sandbox;
  SetContinuousPlay(sandbox, true);
  const std::string good = Data("wav/sine_s16_mono_11025.wav");
  const std::string list = sandbox.File("with_a_bad_one.qsl");
  ASSERT_EQ(apptest::WriteLocalList(list, {UnplayableTracks(sandbox)[0], good}), 0);
  auto player = sandbox.Start({list}, sandbox.File("played.wav"));
  std::vector<std::string> seen;
  // The failed entry's end and four rounds of the good one.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(WaitForLine(*player, "finished", &seen)) << testing::PrintToString(seen);
  seen = ExitAndReadAll(sandbox, *player, seen);
  EXPECT_EQ(CountPrefixed(seen, "answer box:"), 1u) << testing::PrintToString(seen);
}

// A sound card that fails while a list plays (it is gone): the failure is told once and the list
// stops at that track; it does not try each further track on the failed card behind the box.
// The card is the tests' real-time ALSA card, failing as an unplugged one does.
TEST(PlayerProcess, ASoundCardThatFailsStopsTheListAtItsTrack) {
  PlayerSandbox sandbox;
  const std::string home = sandbox.File("home/");
  std::filesystem::create_directories(home);
  std::ofstream(home + ".asoundrc") << "pcm_type.tavoro_paced_card { lib \""
                                     << tavoro_sibling_program("libasound_module_pcm_tavoro_paced_card.so") << "\" }\n"
                                     << "pcm.failing { type tavoro_paced_card; file \"" << home
                                     << "card\"; fail_after 4410; fail_mode \"enodev\" }\n";
  sandbox.UseAudioDevice("alsa:failing");
  // Three seconds of a quiet stereo tone, longer than the player queues ahead, so that the card's
  // failure meets a write.
  const std::string track = sandbox.File("tone.wav");
  {
    const uint32_t frames = 3 * 44100, bytes = frames * 4;
    auto le = [](uint32_t v, int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i));
      return out;
    };
    std::string wav = "RIFF" + le(36 + bytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) +
                      le(4, 2) + le(16, 2) + "data" + le(bytes, 4);
    for (uint32_t i = 0; i < frames; ++i) wav += le(static_cast<uint16_t>((i % 100) * 20), 2) + le(static_cast<uint16_t>((i % 100) * 20), 2);
    std::ofstream(track, std::ios::binary) << wav;
  }
  const std::string list = sandbox.File("three.qsl");
  ASSERT_EQ(apptest::WriteLocalList(list, {track, track, track}), 0);
  auto player = sandbox.Start({list}, {}, {"HOME=" + home});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:", &seen, true)) << testing::PrintToString(seen);
  seen = ExitPlayer(sandbox, *player, {"HOME=" + home});
  EXPECT_EQ(CountPrefixed(seen, "answer box:"), 0u) << "told once: " << testing::PrintToString(seen);
  EXPECT_TRUE(std::filesystem::exists(home + "card.0.raw"));
  EXPECT_FALSE(std::filesystem::exists(home + "card.1.raw")) << "the card was opened again for the next track";
}

// The compact view, chosen once, is the view of every later start: the start shows the frame
// maximised only for the expanded face, so the place kept at exit is not a maximised one that
// the next start would take for the expanded view.
TEST(PlayerProcess, TheCompactViewStaysTheViewOfEveryLaterStart) {
  PlayerSandbox sandbox;
  {
    std::ofstream profile(sandbox.File("HKEY_CURRENT_USER.ini"));
    profile << "[Software/Tavoro Audio/Tavoro MusicPlayer/Settings]\nviewMode=dword:00000001\n";
  }
  std::vector<int> heights;
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    auto player = sandbox.Start({});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "painted ", &seen, true));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(seen.back().c_str(), "painted %d %d %d %d", &x, &y, &width, &height), 4);
    heights.push_back(height);
    ExitPlayer(sandbox, *player);
  }
  EXPECT_EQ(heights[1], heights[0]);
  EXPECT_EQ(heights[2], heights[0]);
  EXPECT_NE(testsupport::ReadFileText(sandbox.File("HKEY_CURRENT_USER.ini")).find("viewMode=dword:00000001"), std::string::npos);
}

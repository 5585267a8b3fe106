// The player program as the user starts it: one instance at a time, later starts handing their
// file to it, "exitPlayer" closing it, and files of each kind played to the WAV-file backend with
// the samples of their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/app/player_process.h"
#include "tests/app/song_lists.h"

namespace {

using apptest::ExitCode;
using apptest::PlayerSandbox;
using apptest::WaitForLine;

std::string Data(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/" + name; }

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of a WAV file's data chunk.
std::vector<uint8_t> WavData(const std::string& path) {
  const std::vector<uint8_t> wav = ReadAll(path);
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) | (uint32_t{wav[at + 7]} << 24);
    if (std::memcmp(&wav[at], "data", 4) == 0)
      return std::vector<uint8_t>(wav.begin() + static_cast<ptrdiff_t>(at + 8), wav.begin() + static_cast<ptrdiff_t>(std::min<size_t>(wav.size(), at + 8 + size)));
    at += 8 + size;
  }
  return {};
}

// Closes the running player through the hand-over and waits for it to end.
void ExitPlayer(const PlayerSandbox& sandbox, testsupport::ChildProcess& player) {
  auto closer = sandbox.Start({"exitPlayer"});
  EXPECT_EQ(ExitCode(closer->Wait()), 0);
  EXPECT_TRUE(WaitForLine(player, "hand-over exitPlayer", nullptr));
  EXPECT_EQ(ExitCode(player.Wait()), 0);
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
  const std::vector<uint8_t> wav = ReadAll(Data("wav/sine_s16_mono_11025.wav"));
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
  while (opened.size() < files.size() && player->ReadLine(line, 30000)) {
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
  const std::vector<uint8_t> raw = ReadAll(Data("mp3file/cbr_m2_22k_mono.s16"));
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

}  // namespace

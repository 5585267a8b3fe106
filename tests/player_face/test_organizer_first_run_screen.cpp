// The real player's first run under Xvfb, with no catalogue: the tracks question declined leaves
// both catalogue files holding no entries; accepted, the walk of the Tracks folder (a link loop, a trash
// folder, a folder without rights, mixed-case extensions) fills the Track Pool page with exactly
// the tracks, while the player's window keeps answering: another process's messages are timed
// all through the walk and the longest wait is printed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "player_on_display.h"
#include "support/child_process.h"
#include "support/files_appearing.h"
#include "support/saved_track_list.h"

namespace {

using faceshow::PlayerOnDisplay;

// The Track Pool page's row count once its load has ended with that many rows; the last count
// read when it did not get there within the bound.
std::string PoolRowsOnceLoaded(const PlayerOnDisplay& player, size_t expected) {
  std::string rows;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    rows = player.Winsend({"Music Organizer/1008", "LVM_GETITEMCOUNT"});
    if (rows == std::to_string(expected)) break;
  }
  return rows;
}

TEST(OrganizerFirstRun, DeclinedTheQuestionLeavesBothCatalogueFilesEmpty) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const facefixture::Faceplate faceplate = facefixture::MakeFaceplate();
  PlayerOnDisplay player(display.Name(), &faceplate, false, {}, {}, false, "dlg:651 2\n");
  ASSERT_TRUE(player.WaitForLineStarting("painted ")) << "the player never painted";
  const std::string songLists = player.Folder() + "SongList/";
  // Once the question is declined, the first run writes both catalogue files, each whole at
  // once. The organizer opens only then: its pages load the catalogue themselves.
  ASSERT_TRUE(testsupport::WaitForFilesToExist({songLists + "MASTER.QSI", songLists + "MASTERTRACKS.QSI"}, 30000))
      << "the first run made no catalogue files";
  EXPECT_EQ(player.Winsend({"Tavoro Player", "WM_COMMAND", "32833"}), "0");
  EXPECT_EQ(PoolRowsOnceLoaded(player, 0), "0");
  // With the player ended nothing writes the files any more: what they hold now is what it left.
  std::vector<std::string> last;
  EXPECT_TRUE(player.Close(&last)) << testing::PrintToString(last);
  for (const char* name : {"MASTER.QSI", "MASTERTRACKS.QSI"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = songLists + name;
    ASSERT_TRUE(std::filesystem::exists(file));
    const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(file);
    EXPECT_TRUE(saved.readable) << "a song list of no entries";
    EXPECT_TRUE(saved.paths.empty());
  }
}

TEST(OrganizerFirstRun, AcceptedTheWalkFillsThePoolWithExactlyTheTracksAndTheWindowKeepsAnswering) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const facefixture::Faceplate faceplate = facefixture::MakeFaceplate();
  testsupport::TempFolder sandboxTree;
  // The tracks: hard links of one small MP3 in many folders, the extension in three spellings.
  const std::string source = std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3";
  const std::string tree = sandboxTree.Path() + "tree/";
  const char* spellings[] = {".mp3", ".MP3", ".Mp3"};
  constexpr int kFolders = 100, kPerFolder = 100;
  size_t tracks = 0;
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = tree + "album" + std::to_string(f) + "/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kPerFolder; ++i, ++tracks)
      std::filesystem::create_hard_link(source, folder + "track" + std::to_string(i) + spellings[i % 3]);
  }
  std::filesystem::create_directories(tree + ".Trash-1000/files");
  std::filesystem::create_hard_link(source, tree + ".Trash-1000/files/thrown.mp3");
  std::filesystem::create_symlink(tree, tree + "album0/loop");
  std::filesystem::create_directories(tree + "locked");
  std::filesystem::create_hard_link(source, tree + "locked/hidden.mp3");
  ASSERT_EQ(chmod((tree + "locked").c_str(), 0), 0);
  // Root enters a folder without rights all the same.
  if (geteuid() == 0) ++tracks;

  // Yes to the question, then Scan over the Tracks folder the dialog offers first.
  PlayerOnDisplay player(display.Name(), &faceplate, false, {}, {}, false, "dlg:651 1\ndlg:588 1\n");
  const std::string sandbox = player.Folder();
  // The Tracks folder is made on first use: the tree is put in its place before the walk.
  std::filesystem::rename(tree, sandbox + "Tracks");
  ASSERT_TRUE(player.WaitForLineStarting("painted ")) << "the player never painted";

  // Heartbeat: another process's message every 20 ms, answered by the player's window thread,
  // timed until the list of track lists is written at the end of the first run.
  const std::string lists = sandbox + "SongList/MASTERTRACKS.QSI";
  testsupport::ChildProcess probe(HEARTBEAT_PROBE_PATH, {"Tavoro Player"}, player.WinsendEnvironment());
  std::vector<double> waits;
  std::string beat;
  // The beats keep coming whether or not the walk ends: the wait for its end has a bound of its own.
  const auto walkDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (!std::filesystem::exists(lists) && probe.ReadLineBefore(beat, walkDeadline)) {
    ASSERT_NE(beat, "lost") << "the window did not answer within 5 s";
    waits.push_back(std::stod(beat.substr(5)));
  }
  ASSERT_TRUE(std::filesystem::exists(lists)) << "the first run did not end";
  std::vector<double> idle;
  while (idle.size() < 10 && probe.ReadLine(beat, 30000) && beat != "lost") idle.push_back(std::stod(beat.substr(5)));
  probe.Kill();
  ASSERT_FALSE(idle.empty());
  std::printf("first-run walk of %zu tracks: %zu heartbeats answered during it, the longest in %.1f ms (idle: %.1f ms)\n", tracks,
              waits.size(), waits.empty() ? 0.0 : *std::max_element(waits.begin(), waits.end()),
              *std::max_element(idle.begin(), idle.end()));

  EXPECT_EQ(player.Winsend({"Tavoro Player", "WM_COMMAND", "32833"}), "0");
  EXPECT_EQ(PoolRowsOnceLoaded(player, tracks), std::to_string(tracks));
  chmod((sandbox + "Tracks/locked").c_str(), 0755);
}

}  // namespace

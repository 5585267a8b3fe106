// A track list played from the organizer's Track Lists page of the real player: the organizer
// opened by its menu command, Enter given to the tree (whose first list is chosen once it is
// filled) as another program sends it, and the list played to its end by the WAV-file backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "organizer/organizer_catalogue.h"
#include "support/file_bytes.h"
#include "tests/app/player_process.h"

namespace {

// winsend's answer to a message, as printed; empty when it failed.
std::string AskPlayerWindow(const apptest::PlayerSandbox& sandbox, const std::vector<std::string>& words) {
  testsupport::ChildProcess winsend(WINSEND_PATH, words, {"TAVORO_REGISTRY_DIR=" + sandbox.File(""), "XDG_RUNTIME_DIR=" + sandbox.Runtime()});
  std::string answer;
  if (!winsend.ReadLine(answer, 20000)) answer.clear();
  return testsupport::ExitCode(winsend.Wait()) == 0 ? answer : std::string();
}

TEST(TrackListsPlay, EnterOnTheTreesChosenListPlaysTheListToItsEnd) {
  apptest::PlayerSandbox sandbox;
  const std::string first = sandbox.File("a.wav"), second = sandbox.File("b.wav");
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav", first);
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_u8_mono_8000.wav", second);
  {
    // The catalogue as an earlier run left it: both tracks in the pool, the list "Mix" of them.
    organizer::COrganizerCatalogue catalogue(sandbox.File("SongList/"));
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    ASSERT_TRUE(catalogue.AddTrackFile(first));
    ASSERT_TRUE(catalogue.AddTrackFile(second));
    organizer::TrackListPtr mix;
    ASSERT_EQ(catalogue.LoadTrackListFile("Mix", &mix), 1);
    mix->InsertPath(0, first);
    mix->InsertPath(1, second);
    ASSERT_TRUE(mix->SaveFile());
  }
  const std::string played = sandbox.File("played.wav");
  auto player = sandbox.Start({}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(apptest::WaitForLine(*player, "painted ", &seen, true));

  // View > Track Lists opens the organizer on that page.
  EXPECT_FALSE(AskPlayerWindow(sandbox, {"Tavoro Player", "WM_COMMAND", "32830"}).empty());
  // The tree's fill ends by choosing its first list (TVM_GETNEXTITEM, TVGN_CARET).
  bool chosen = false;
  for (int attempt = 0; attempt < 100 && !chosen; ++attempt) {
    const std::string caret = AskPlayerWindow(sandbox, {"--wait", "10", "Music Organizer/1192", "TVM_GETNEXTITEM", "9"});
    chosen = !caret.empty() && caret != "0";
  }
  ASSERT_TRUE(chosen) << "the tree was filled";
  EXPECT_FALSE(AskPlayerWindow(sandbox, {"Music Organizer/1192", "WM_KEYDOWN", "13"}).empty());
  ASSERT_TRUE(apptest::WaitForLine(*player, "finished", &seen));
  ASSERT_TRUE(apptest::WaitForLine(*player, "finished", &seen));

  auto closer = sandbox.Start({"exitPlayer"});
  EXPECT_EQ(testsupport::ExitCode(closer->Wait()), 0);
  // What the player says on its way out (its errors among it) is read, within a bound.
  const std::vector<std::string> last = player->ReadAllLines(30000);
  EXPECT_TRUE(testsupport::EndedCleanly(player->Wait(), last)) << testing::PrintToString(last);
  // The list played to its end: the backend's file holds the last track's samples.
  EXPECT_EQ(testsupport::WavData(played), testsupport::WavData(second));
}

}  // namespace

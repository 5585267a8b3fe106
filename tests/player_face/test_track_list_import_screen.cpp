// Importing play lists in the real player under Xvfb, its questions answered from a script: an
// M3U named on the command line is imported after Yes and its new track list plays (its samples
// written by the WAV-file backend); File > Import Track List, sent as the menu command, imports
// the file the open-file dialog gives. Each saved ".qsl" is read back by a reader of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework_screen/virtual_display.h"
#include "support/file_bytes.h"
#include "support/saved_track_list.h"
#include "tests/app/player_process.h"

namespace {

using apptest::PlayerSandbox;
using apptest::WaitForLine;

// The player on the display, in the sandbox, its output and answers on one pipe.
std::unique_ptr<testsupport::ChildProcess> StartOnDisplay(const PlayerSandbox& sandbox, const std::string& display,
                                                          const std::vector<std::string>& arguments, const std::string& played) {
  std::vector<std::string> environment = sandbox.Environment(played);
  std::replace(environment.begin(), environment.end(), std::string("QT_QPA_PLATFORM=offscreen"), std::string("QT_QPA_PLATFORM=xcb"));
  environment.push_back("DISPLAY=" + display);
  std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", PLAYER_PATH, "-nologo"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return std::make_unique<testsupport::ChildProcess>("/bin/sh", words, environment);
}

void ExitPlayerOnDisplay(const PlayerSandbox& sandbox, testsupport::ChildProcess& player) { apptest::ExitPlayer(sandbox, player); }

// Two tracks beside and below an extended M3U written as another program writes it.
struct ImportedListFixture {
  explicit ImportedListFixture(const PlayerSandbox& sandbox) {
    folder = sandbox.File("lists/");
    first = folder + "a.wav";
    second = folder + "sub/b.wav";
    std::filesystem::create_directories(folder + "sub");
    std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav", first);
    std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_u8_mono_8000.wav", second);
    list = folder + "party.m3u";
    std::ofstream(list, std::ios::binary) << "#EXTM3U\r\n#EXTINF:1,First\r\na.wav\r\n#EXTINF:1,Second\r\nsub\\b.wav\r\n";
  }
  std::string folder, first, second, list;
};

TEST(TrackListImportScreen, AnM3uOnTheCommandLineIsImportedAfterYesAndItsListPlays) {
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  PlayerSandbox sandbox;
  const ImportedListFixture fixture(sandbox);
  // Yes to the question, the import dialog's close button, Save in the name dialog.
  sandbox.WriteAnswers("box:0 6\ndlg:591 1265\ndlg:463 1\n");
  const std::string played = sandbox.File("played.wav");
  auto player = StartOnDisplay(sandbox, display.Name(), {fixture.list}, played);
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "answer box:0 6", &seen));
  ASSERT_TRUE(WaitForLine(*player, "answer dlg:463 1", &seen));
  ASSERT_TRUE(WaitForLine(*player, "answer dlg:591 1", &seen));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  ASSERT_TRUE(WaitForLine(*player, "finished", &seen));
  ExitPlayerOnDisplay(sandbox, *player);

  const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(sandbox.File("SongList/party.qsl"));
  ASSERT_TRUE(saved.readable);
  EXPECT_EQ(saved.name, "party");
  EXPECT_EQ(saved.paths, (std::vector<std::string>{fixture.first, fixture.second}));
  // The list played to its end: the backend's file holds the last track's samples.
  EXPECT_EQ(testsupport::WavData(played), testsupport::WavData(fixture.second));
  // The import went through the organizer's catalogue, although a first start makes the
  // organizer only once its file is open: its tracks joined the pool, the list the track lists.
  EXPECT_EQ(testsupport::ReadSavedTrackList(sandbox.File("SongList/MASTER.QSI")).paths,
            (std::vector<std::string>{fixture.first, fixture.second}));
  EXPECT_EQ(testsupport::ReadSavedTrackList(sandbox.File("SongList/MASTERTRACKS.QSI")).paths,
            std::vector<std::string>{sandbox.File("SongList/party.qsl")});
}

// The question comes for an M3U list by either name other players give one (".m3u8" for one in
// UTF-8), never "Invalid file type"; No imports nothing.
TEST(TrackListImportScreen, NoToTheQuestionImportsNothing) {
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty());
  for (const char* extension : {".m3u", ".M3U8"}) {
    SCOPED_TRACE(extension);
    PlayerSandbox sandbox;
    const ImportedListFixture fixture(sandbox);
    const std::string list = fixture.folder + "party" + extension;
    if (list != fixture.list) std::filesystem::rename(fixture.list, list);
    sandbox.WriteAnswers("box:0 7\n");
    auto player = StartOnDisplay(sandbox, display.Name(), {list}, {});
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForLine(*player, "answer box:0 7", &seen)) << testing::PrintToString(seen);
    ExitPlayerOnDisplay(sandbox, *player);
    for (const std::string& line : seen) EXPECT_EQ(line.find("answer dlg:591"), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(sandbox.File("SongList/party.qsl")));
  }
}

TEST(TrackListImportScreen, FileImportTrackListImportsTheChosenFile) {
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty());
  PlayerSandbox sandbox;
  const ImportedListFixture fixture(sandbox);
  // The open-file dialog gives the list; the import's close button; Save in the name dialog.
  sandbox.WriteAnswers("open " + fixture.list + "\ndlg:591 1265\ndlg:463 1\n");
  auto player = StartOnDisplay(sandbox, display.Name(), {}, {});
  std::vector<std::string> seen;
  // The frame is on the display once the face has painted.
  ASSERT_TRUE(WaitForLine(*player, "painted ", &seen, true));
  testsupport::ChildProcess winsend(WINSEND_PATH, {"Tavoro Player", "WM_COMMAND", "40004"},
                                    {"DISPLAY=" + display.Name(), "TAVORO_REGISTRY_DIR=" + sandbox.File(""), "XDG_RUNTIME_DIR=" + sandbox.Runtime()});
  ASSERT_TRUE(WaitForLine(*player, "imported " + sandbox.File("SongList/party.qsl"), &seen));
  EXPECT_EQ(testsupport::ExitCode(winsend.Wait()), 0);
  ExitPlayerOnDisplay(sandbox, *player);
  const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(sandbox.File("SongList/party.qsl"));
  ASSERT_TRUE(saved.readable);
  EXPECT_EQ(saved.paths, (std::vector<std::string>{fixture.first, fixture.second}));
  // The list's folder is where the next open-file dialog starts: some store of the sandbox holds it.
  bool folderKept = false;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.File(""))) {
    if (!entry.is_regular_file()) continue;
    const std::string text = testsupport::ReadImportFile(entry.path().string());
    const size_t at = text.find("lastFileOpenPath");
    folderKept = folderKept || (at != std::string::npos && text.find(fixture.folder.substr(0, fixture.folder.size() - 1), at) != std::string::npos);
  }
  EXPECT_TRUE(folderKept);
}

}  // namespace

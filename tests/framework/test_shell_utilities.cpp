// Window placements kept in the profile, paths shortened to a width, the folder picker and the
// song-list save dialog, all headless.
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "framework/browse_for_folder.h"
#include "framework/compact_path.h"
#include "framework/dc.h"
#include "framework/save_song_list_dialog.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "framework/window_placement_text.h"
#include "framework/wnd.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

// Answers the questions of one test from a script of its own.
class ScriptedAnswers {
 public:
  // Writes the script, points the variable at it and resets the answers, then captures stderr so
  // the answer lines the dialogs print stay out of the output.
  explicit ScriptedAnswers(const std::string& lines) {
    std::ofstream(m_folder.Path() + "answers") << lines;
    setenv("TAVORO_TEST_ANSWERS", (m_folder.Path() + "answers").c_str(), 1);
    TestAnswers::Reset();
    testing::internal::CaptureStderr();
  }
  // Throws away the captured text, then clears the answers so the next test reads none.
  ~ScriptedAnswers() {
    testing::internal::GetCapturedStderr();
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }

 private:
  testsupport::TempFolder m_folder;
};

TEST(WindowPlacementText, SavedPlacementRestoresTheWindowAfterItMoved) {
  testsupport::RegistrySandbox sandbox;
  CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  CWnd window;
  ASSERT_TRUE(window.Create("placed", 0, CRect{30, 40, 330, 240}, nullptr, 0));
  // The saved text is ten comma-separated numbers, and the last four are the window rectangle
  // 30,40,330,240.
  ASSERT_EQ(SaveWindowPlacement(&window, "Player Window"), 1);
  const std::string text = app.GetProfileString("Settings", "Player Window");
  EXPECT_EQ(text, "0,1,0,0,0,0,30,40,330,240");

  window.MoveWindow(CRect{5, 6, 105, 56});
  ASSERT_EQ(RestoreWindowPlacement(&window, "Player Window"), 1);
  CRect rect;
  window.GetWindowRect(rect);
  EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{30, 40, 330, 240}));

  // Each malformed text (empty, nine fields, no numbers, or a letter in a field) makes restore
  // return 0 and leaves the window where it was moved.
  for (const char* stored : {"", "0,1,0,0,0,0,30,40,330", "garbage", "0,1,0,0,0,0,x,40,330,240"}) {
    app.WriteProfileString("Settings", "Other Window", stored);
    window.MoveWindow(CRect{5, 6, 105, 56});
    EXPECT_EQ(RestoreWindowPlacement(&window, "Other Window"), 0) << stored;
    window.GetWindowRect(rect);
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{5, 6, 105, 56})) << stored;
  }
  // A null window returns 0 for both saving and restoring.
  EXPECT_EQ(SaveWindowPlacement(nullptr, "Player Window"), 0);
  EXPECT_EQ(RestoreWindowPlacement(nullptr, "Player Window"), 0);
}

// A place kept on a larger screen: a window the user can resize comes back within the screen
// there is, one of a fixed size keeps its size (its top-left corner on the screen).
TEST(WindowPlacementText, AResizableWindowKeptOnALargerScreenFitsTheScreenThereIs) {
  testsupport::RegistrySandbox sandbox;
  CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The kept rectangle is 900 wider and 700 taller than the screen's available area, so it cannot
  // fit as it is.
  const CRect kept{100, 100, 100 + screen.width() + 900, 100 + screen.height() + 700};
  app.WriteProfileString("Settings", "Kept Window", "0,1,0,0,0,0," + std::to_string(kept.left) + "," + std::to_string(kept.top) + "," +
                                                        std::to_string(kept.right) + "," + std::to_string(kept.bottom));
  for (const bool resizable : {true, false}) {
    SCOPED_TRACE(resizable ? "resizable" : "fixed size");
    CWnd window;
    ASSERT_TRUE(window.Create("kept", resizable ? WS_THICKFRAME : 0, CRect{30, 40, 330, 240}, nullptr, 0));
    ASSERT_EQ(RestoreWindowPlacement(&window, "Kept Window"), 1);
    CRect rect;
    window.GetWindowRect(rect);
    EXPECT_EQ(rect.left, screen.left());
    EXPECT_EQ(rect.top, screen.top());
    // A resizable window shrinks to exactly the screen. A fixed one keeps the kept size, with its
    // top-left corner at the screen's corner.
    EXPECT_EQ(rect.Width(), resizable ? screen.width() : kept.Width());
    EXPECT_EQ(rect.Height(), resizable ? screen.height() : kept.Height());
  }
}

TEST(CompactPath, KeepsTheFileNameAndTheStartOfThePathAndFits) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  const std::string path = "/home/user/Music/Some Artist With A Long Name/Ärger im Paradies/03 - track.qv1";
  // The path's full width in the context's font; a rectangle exactly that wide leaves the path
  // unchanged.
  const int full = dc.GetTextExtent(path).cx;
  ASSERT_GT(full, 100);

  std::string unchanged = path;
  CompactPathToRect(CRect{0, 0, full, 20}, &dc, unchanged);
  EXPECT_EQ(unchanged, path);

  const int nameWidth = dc.GetTextExtent(".../03 - track.qv1").cx;
  // Widths run from one pixel short down to exactly ".../03 - track.qv1". Each result must fit,
  // end with "..." and the file name, and begin with the path's own start.
  for (int width : {full - 1, full / 2, nameWidth + 30, nameWidth}) {
    std::string text = path;
    CompactPathToRect(CRect{10, 0, 10 + width, 20}, &dc, text);
    EXPECT_LE(dc.GetTextExtent(text).cx, width) << text;
    const size_t dots = text.find("...");
    ASSERT_NE(dots, std::string::npos) << text;
    EXPECT_EQ(text.substr(dots + 3), "/03 - track.qv1") << text;
    EXPECT_EQ(path.compare(0, dots, text, 0, dots), 0) << "the head is the start of the path: " << text;
    // As much of the head as fits is kept: one more character would not fit.
    if (dots < path.size()) {
      // Puts back one more character of the head; this must overflow, which shows the head is as
      // long as the width allows.
      const std::string longer = path.substr(0, dots + 1) + text.substr(dots);
      EXPECT_GT(dc.GetTextExtent(longer).cx, width) << text;
    }
  }

  std::string narrow = path;
  // Narrower than ".../" plus the name, the file name loses letters from its start; a width of
  // exactly "...ck.qv1" leaves that text.
  CompactPathToRect(CRect{0, 0, dc.GetTextExtent("...ck.qv1").cx, 20}, &dc, narrow);
  EXPECT_EQ(narrow, "...ck.qv1") << "the file name gives way last, from its start";
}

TEST(BrowseForFolder, HeadlessAnswersGiveAnExistingFolderOrNothing) {
  testsupport::TempFolder chosen;
  // The first answer is an existing folder and the second a missing one; a third call finds no
  // answer left.
  ScriptedAnswers answers("folder " + chosen.Path() + "\nfolder /no/such/folder\n");
  std::string folder = "untouched";
  EXPECT_EQ(BrowseForFolder(nullptr, folder, "Choose a folder"), 1);
  EXPECT_EQ(folder, chosen.Path());
  folder = "untouched";
  // Neither the missing folder nor a cancel writes to the output string, so it stays "untouched".
  EXPECT_EQ(BrowseForFolder(nullptr, folder, "Choose a folder"), 0);
  EXPECT_EQ(BrowseForFolder(nullptr, folder, "Choose a folder"), 0) << "no answer left: cancelled";
  EXPECT_EQ(folder, "untouched");
}

// A list as the dialog sees one: a name and a save that writes a file (or fails).
struct RecordingList {
  std::string name;
  bool failSave = false;
  std::string savedPath, savedName;
  const std::string& GetName() const { return name; }
  // Returns 0 on success and 1 on failure. Success records the path and name, renames the list and
  // writes the file, so the file exists afterwards.
  int Save(const std::string* path, const std::string* newName) {
    if (failSave) return 1;
    savedPath = *path;
    savedName = *newName;
    name = *newName;
    std::ofstream(*path) << "list";
    return 0;
  }
};

TEST(SaveSongListDialog, SavesUnderTheFileTitleAndHandsTheFileToTheOrganizer) {
  testsupport::TempFolder folder;
  ScriptedAnswers answers("save " + folder.Path() + "Road Trip.qsl\nsave " + folder.Path() + "b.qsl\n");
  std::vector<std::string> handed;
  // Records each path the dialog hands on after a save.
  SetSavedTrackListHandler([&](const std::string& path) { handed.push_back(path); });

  RecordingList list;
  list.name = "Old: name?";
  std::string path;
  // The file title "Road Trip" becomes the list's new name, replacing the old one.
  ASSERT_EQ(SaveSongListAs(list, path, folder.Path()), 1);
  EXPECT_EQ(path, folder.Path() + "Road Trip.qsl");
  EXPECT_EQ(list.savedName, "Road Trip");
  EXPECT_EQ(handed, std::vector<std::string>{path});

  RecordingList failing;
  failing.failSave = true;
  std::string untouched = "untouched";
  // The second answer is taken, but the save fails, so the result is 0, the path is not written
  // and nothing is handed on.
  EXPECT_EQ(SaveSongListAs(failing, untouched), 0) << "a list whose file was not written";
  EXPECT_EQ(untouched, "untouched");
  EXPECT_EQ(handed.size(), 1u);

  // No answer is left, so the dialog counts as cancelled.
  EXPECT_EQ(SaveSongListAs(list, path), 0) << "cancelled";
  SetSavedTrackListHandler(nullptr);
}

TEST(SaveSongListDialog, SuggestedNamesAndTitles) {
  // ':' and '?' become '_'; a name containing "resumeDownloadList" gets no suggestion.
  EXPECT_EQ(SuggestedSongListFileName("Live: at the Hall?"), "Live_ at the Hall_");
  EXPECT_EQ(SuggestedSongListFileName("resumeDownloadList3"), "");
  EXPECT_EQ(SuggestedSongListFileName("my resumeDownloadList"), "");
  // The folder and the last extension are dropped. A dot in a folder name is not an extension, and
  // a name that starts with a dot is kept whole.
  EXPECT_EQ(FileTitleOf("/a/b/Road Trip.qsl"), "Road Trip");
  EXPECT_EQ(FileTitleOf("/a/b.c/noext"), "noext");
  EXPECT_EQ(FileTitleOf("/a/.hidden"), ".hidden");
}

}  // namespace

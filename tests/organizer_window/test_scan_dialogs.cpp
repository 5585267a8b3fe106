// "Scan for Tracks" and "Missing Track Error" headless: the combo's items and the "Scan
// Directories" values Scan writes (five recent folders at most, the newest first), Cancel writing
// nothing; the Missing Track dialog's choice, carried over only with "Apply to all items", and
// the missing file's name shown whole.
#include <QLabel>
#include <gtest/gtest.h>

#include "framework/combo_box_ex.h"
#include "framework/message_box.h"
#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "resources/organizer_scan_ids.h"
#include "answer_script.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/label_lines.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

// Shares one registry sandbox, temp folder and app across each test's cases, so each case first
// rewrites the stored state it depends on.
class ScanDialogsTest : public ::testing::Test {
 protected:
  // Profile reads and writes go under this key, inside the sandbox that m_sandbox sets up.
  void SetUp() override { m_app.SetRegistryKey("Tavoro Audio"); }
  // Clears the answer-script variable and TestAnswers' state so that dialogs in a later test don't
  // take answers left over from this one.
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }
  // Writes only ListEntry0..n-1, "Num Entries" and "LastSelection". Higher ListEntry keys from an
  // earlier case stay behind, but both the dialog and StoredFolders stop at "Num Entries". For
  // example, after a case writes five entries, storing {} leaves a count of 0 and the stale
  // entries are ignored.
  void StoreFolders(const std::vector<std::string>& folders, int selection) {
    for (size_t i = 0; i < folders.size(); ++i)
      m_app.WriteProfileString(organizer::CScanTracksDlg::kSection, "ListEntry" + std::to_string(i), folders[i]);
    m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", static_cast<int>(folders.size()));
    m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "LastSelection", selection);
  }
  std::vector<std::string> StoredFolders() {
    std::vector<std::string> folders;
    // With no "Num Entries" value the default of -1 skips the loop, so the result is empty.
    const int count = m_app.GetProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", -1);
    for (int i = 0; i < count; ++i) folders.push_back(m_app.GetProfileString(organizer::CScanTracksDlg::kSection, "ListEntry" + std::to_string(i)));
    return folders;
  }

  // Members are constructed in declaration order, so the resource module and the sandbox exist
  // before m_app and are destroyed after it.
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_folder;
  CWinApp m_app{"Tavoro MusicPlayer"};
};

TEST_F(ScanDialogsTest, ItemsAreTheDrivesThenTheRecentFoldersNewestFirst) {
  StoreFolders({"/music/new/", "/music/old/"}, 3);
  organizer::CScanTracksDlg dialog({"/home/ann/", "/"});
  ASSERT_TRUE(dialog.CreateFromTemplate());
  auto* combo = dynamic_cast<CComboBoxEx*>(dialog.GetControl(IDC_SCAN_FOLDER_COMBO));
  ASSERT_NE(combo, nullptr);
  std::vector<std::string> items;
  for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetItemText(i));
  EXPECT_EQ(items, (std::vector<std::string>{"Local hard drives (/home/ann/,/)", "/home/ann/", "/", "/music/new/", "/music/old/"}));
  // There are three fixed items: the summary entry and one per drive. The recent folders follow
  // them in stored order.
  EXPECT_EQ(dialog.m_nFixedItems, 3);
  // The stored LastSelection of 3 is restored. Here that is the first recent folder,
  // "/music/new/".
  EXPECT_EQ(dialog.m_nSelection, 3);
  EXPECT_EQ(combo->GetCurSel(), 3);
  dialog.DestroyWindow();
}

TEST_F(ScanDialogsTest, ScanKeepsFiveFoldersWithTheDefaultOnTopAndCancelWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> stored;
    const char* answer;
    std::vector<std::string> written;
  };
  const std::vector<std::string> five = {"/1/", "/2/", "/3/", "/4/", "/5/"};
  // Scan puts the default folder in front and keeps at most five entries, dropping the last one.
  // It does not remove duplicates. Cancel leaves the stored list exactly as the case stored it.
  const Case cases[] = {
      {"five stored: the oldest goes", five, "dlg:588 1\n", {"/tracks/", "/1/", "/2/", "/3/", "/4/"}},
      {"none stored", {}, "dlg:588 1\n", {"/tracks/"}},
      {"the same folder may stand twice", {"/tracks/"}, "dlg:588 1\n", {"/tracks/", "/tracks/"}},
      {"Cancel", five, "dlg:588 2\n", five},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selection is reset for every case, because the cases share the sandbox.
    StoreFolders(c.stored, 0);
    organizertest::UseAnswerScript(m_folder.Path() + "answers", c.answer);
    organizer::CScanTracksDlg dialog({"/"});
    dialog.m_strDefaultFolder = "/tracks/";
    dialog.m_strCaption = "Scan for Track Lists";
    const int result = dialog.DoModal();
    EXPECT_EQ(StoredFolders(), c.written);
    if (result == IDOK) {
      EXPECT_EQ(dialog.m_strChosen, "/tracks/");
      // With the single drive "/", the fixed items are the summary entry plus "/", which is 2. The
      // chosen folder, now first among the recent ones, sits at index 2, and that index is also
      // stored as LastSelection.
      EXPECT_EQ(dialog.m_nSelection, 2);
      EXPECT_EQ(m_app.GetProfileInt(organizer::CScanTracksDlg::kSection, "LastSelection", -1), 2);
    }
  }
}

TEST_F(ScanDialogsTest, MissingTrackChoicesCarryOverOnlyWithApplyToAll) {
  struct Case {
    const char* name;
    int applyToAll;
    int choiceBefore;
    const char* answer;
    int result;
    int choice;
    int applyAfter;
  };
  // Each row starts from the given m_bApplyToAll and m_nChoice and runs the scripted clicks. Only
  // the row that ticks the box ends with m_bApplyToAll set. Closing with an empty script gives
  // IDCANCEL and a choice of 2, even though the choice before was 1.
  const Case cases[] = {
      {"Remove", 0, 2, "dlg:590 1267\n", IDOK, 0, 0},
      {"Search...", 0, 2, "dlg:590 1259\n", IDOK, 1, 0},
      {"third button", 0, 0, "dlg:590 1257\n", IDCANCEL, 2, 0},
      {"Escape resets a choice made without the box", 0, 1, "", IDCANCEL, 2, 0},
      {"ticking the box with Remove", 0, 2, "dlg:590 1258 1267\n", IDOK, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    organizertest::UseAnswerScript(m_folder.Path() + "answers", c.answer);
    organizer::CMissingTrackDlg dialog;
    dialog.m_bApplyToAll = c.applyToAll;
    dialog.m_nChoice = c.choiceBefore;
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.m_nChoice, c.choice);
    EXPECT_EQ(dialog.m_bApplyToAll, c.applyAfter);
  }
  // The dialog is created modelessly so its controls can be read: m_strText fills
  // IDC_MISSING_TEXT, m_strThirdButton becomes the caption of IDC_MISSING_ABORT, and the title is
  // fixed by the template.
  organizer::CMissingTrackDlg shown;
  shown.m_strText = "'Song' in track list 'Party'";
  shown.m_strThirdButton = "Ignore";
  ASSERT_TRUE(shown.CreateFromTemplate());
  EXPECT_EQ(shown.GetDlgItemText(IDC_MISSING_TEXT), shown.m_strText);
  EXPECT_EQ(shown.GetDlgItemText(IDC_MISSING_ABORT), "Ignore");
  EXPECT_EQ(shown.GetWindowText(), "Missing Track Error");
  shown.DestroyWindow();
}

// Ten letters and no blank, in the user's code page (UTF-8).
std::string GreekRun(int times) {
  std::string run;
  // Each run is 9 two-byte Greek letters plus "_", which is 19 bytes. So GreekRun(13) plus ".mp3"
  // is 13 × 19 + 4 = 251 bytes.
  for (int i = 0; i < times; ++i) run += "Κατάλογος_";
  return run;
}

// What is missing, a path without blanks, shows with the file's name whole, inside the text's
// room, which no other control of the dialog covers; the dialog reads the path back as it was.
TEST_F(ScanDialogsTest, TheMissingTrackDialogShowsTheMissingFilesNameWhole) {
  // A name of 251 bytes, near the longest the file system takes.
  const std::string name = GreekRun(13) + ".mp3";
  struct Case {
    const char* what;
    std::string path;
    bool shortened;
  };
  // Only the deep-folder path is too long for the label's room. The other two must show unchanged.
  const Case cases[] = {
      {"a short path", "/home/ann/Music/song.mp3", false},
      {"the longest name in a folder", "/tmp/su/t3/home/Music/" + name, false},
      {"the longest name in a deep folder", "/tmp/su/t3/home/" + GreekRun(5) + "/" + GreekRun(5) + "/" + name, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    organizer::CMissingTrackDlg shown;
    shown.m_strText = c.path;
    ASSERT_TRUE(shown.CreateFromTemplate());
    EXPECT_EQ(shown.GetDlgItemText(IDC_MISSING_TEXT), c.path);
    auto* label = qobject_cast<QLabel*>(shown.GetDlgItem(IDC_MISSING_TEXT)->Widget());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(testsupport::InkInsideRoom(*label));
    const QString text = testsupport::JoinedLines(testsupport::LaidOutLines(*label));
    if (c.shortened) {
      // The substring starts at the last '/', so the shown text must end with "..." followed by
      // "/" and the whole file name.
      EXPECT_TRUE(text.endsWith("..." + ToQString(c.path.substr(c.path.rfind('/'))))) << text.toStdString();
    } else {
      EXPECT_EQ(text.toStdString(), c.path);
    }
    CRect room, client;
    shown.GetDlgItem(IDC_MISSING_TEXT)->GetWindowRect(room);
    shown.GetClientRect(client);
    CPoint origin;
    shown.ClientToScreen(origin);
    client = CRect{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()};
    for (CWnd* other : shown.Children()) {
      CRect place;
      other->GetWindowRect(place);
      EXPECT_TRUE(place.left >= client.left && place.top >= client.top && place.right <= client.right && place.bottom <= client.bottom)
          << "inside the dialog: " << other->GetWindowText();
      // The label itself is skipped, because it always overlaps its own room.
      if (other->GetDlgCtrlID() == IDC_MISSING_TEXT) continue;
      // Two rectangles are disjoint when one lies entirely above, below, left or right of the
      // other. Touching edges count as clear.
      EXPECT_TRUE(place.bottom <= room.top || place.top >= room.bottom || place.right <= room.left || place.left >= room.right)
          << "clear of the text: " << other->GetWindowText();
    }
    // Reading the controls back must return the full path, not the shortened text the label lays
    // out.
    ASSERT_TRUE(shown.UpdateData(true));
    EXPECT_EQ(shown.m_strText, c.path) << "read back as it was set";
    shown.DestroyWindow();
  }
}

}  // namespace

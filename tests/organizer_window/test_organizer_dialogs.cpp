/*
 * Tests the organizer's small dialogs and the helpers the properties dialog formats with. The
 * fixture points profile reads and writes at the test's registry key and loads the compiled
 * resources. Modal dialogs and message boxes take their answers from a script file written by
 * Answer. Some dialogs run under DoModal against that script. Others are created from their
 * templates without a loop, and their controls are read back by id. The TESTs without the fixture
 * call FormatListFileTime, FormatListTotalTime and WrapPathForTwoLines directly.
 */
#include <QLabel>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "media/organizer_song_list.h"
#include "organizer/window/delete_confirm_dlg.h"
#include "organizer/window/track_list_name_dlg.h"
#include "organizer/window/track_list_properties_dlg.h"
#include "platform/code_page.h"
#include "resources/organizer_dialog_ids.h"
#include "answer_script.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

using namespace framework;

namespace {

// The program's resources, a profile of the test's own and headless answers from a script.
class OrganizerDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app.SetRegistryKey("Tavoro Audio");
  }
  void TearDown() override {
    // The script's variable is cleared before TestAnswers is reset, so answers from one test do
    // not reach the next.
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }
  void Answer(const std::string& script) { organizertest::UseAnswerScript(m_folder.Path() + "answers", script); }
  // The default of -1 is what the cases call "nothing written".
  int Remembered(const std::string& key) { return m_app.GetProfileInt("Settings", key, -1); }

  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_folder;
  CWinApp m_app{"Tavoro MusicPlayer"};
};

TEST_F(OrganizerDialogsTest, DeleteConfirmationRemembersDontAskOnlyWithYes) {
  // Each case runs the dialog twice under one answer script; a dialog that is shown when no
  // answer is left is cancelled, so a second IDOK without an answer means "not asked".
  struct Case {
    const char* name;
    const char* key;
    int preset;  // -1: nothing remembered before
    const char* answers;
    int first, second;
    int remembered;  // -1: nothing written
  };
  const Case cases[] = {
      {"remembered before: asks nothing", "TrkListDelAsk", 1, "", IDOK, IDOK, 1},
      {"ticked with Yes: asked once, then Yes", "TrkPoolRemove", -1, "dlg:581 1213 1\n", IDOK, IDOK, 1},
      {"ticked with No: No, then asked again", "TrkPoolDelAsk", -1, "dlg:581 1213 2\ndlg:581 2\n", IDCANCEL, IDCANCEL, -1},
      {"Yes without the tick: asked every time", "TrkPoolDelAsk", -1, "dlg:581 1\ndlg:581 2\n", IDOK, IDCANCEL, 0},
      {"no key: asked every time, nothing written", "", -1, "dlg:581 1213 1\ndlg:581 2\n", IDOK, IDCANCEL, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case with no key reads the profile under "unused", which the dialog never writes, so it
    // stays -1.
    const std::string key = *c.key ? c.key : "unused";
    if (c.preset >= 0) m_app.WriteProfileInt("Settings", key, c.preset);
    Answer(c.answers);
    organizer::CDeleteConfirmDlg first(c.key), second(c.key);
    // Example: "Yes without the tick" gets IDOK from its first answer and IDCANCEL from its
    // second, and leaves 0 in the profile.
    EXPECT_EQ(first.DoModal(), c.first);
    EXPECT_EQ(second.DoModal(), c.second);
    EXPECT_EQ(Remembered(key), c.remembered);
    // Take finds nothing only when every dlg:581 answer in the script was used.
    EXPECT_FALSE(TestAnswers::Take("dlg:581")) << "every scripted answer was asked for";
    // A key used again by a later case starts from 0, not from a value a case remembered.
    m_app.WriteProfileInt("Settings", key, 0);
  }
}

TEST_F(OrganizerDialogsTest, DeleteConfirmationShowsTheCallersLinesCaptionAndAClearedBox) {
  for (const char* caption : {"", "Delete Track Files"}) {
    SCOPED_TRACE(caption);
    organizer::CDeleteConfirmDlg dialog("TrkPoolDelAsk");
    dialog.m_strTopLine = "Delete 2 track files?";
    dialog.m_strMiddleLine = "The files are removed from your disk.";
    dialog.m_strBottomLine = "This cannot be undone.";
    dialog.m_strCaption = caption;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    // An empty caption falls back to the dialog's own title.
    EXPECT_EQ(dialog.GetWindowText(), *caption ? caption : "Delete Confirmation");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_DELETE_TOP), dialog.m_strTopLine);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_DELETE_MIDDLE), dialog.m_strMiddleLine);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_DELETE_BOTTOM), dialog.m_strBottomLine);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_DELETE_DONT_ASK), 0);
    auto* icon = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_DELETE_ICON)->Widget());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "the question icon";
    dialog.DestroyWindow();
  }
}

// The name dialog run without a loop: Save is pressed on the shown dialog, whose end the test
// can see.
class NameDialogProbe : public organizer::CTrackListNameDlg {
 public:
  using CDialog::IsEnded;
};

TEST_F(OrganizerDialogsTest, TrackListNameRefusesAnEmptyOrTooLongNameAndKeepsBlanks) {
  const std::string longName(40, 'x');
  struct Case {
    const char* name;
    std::string typed;
    const char* messageKey;  // the message box shown, or null
    bool ends;
  };
  const Case cases[] = {
      {"empty", "", "box:1106", false},
      {"blanks only", "   ", nullptr, true},
      {"39 characters", longName.substr(0, 39), nullptr, true},
      {"40 characters", longName, "box:0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // When a box is expected, the script answers it with 1 so that it closes; otherwise the script
    // is empty.
    Answer(c.messageKey ? std::string(c.messageKey) + " 1\n" : "");
    NameDialogProbe dialog;
    // The 41-byte proposal is one longer than the longest name accepted, yet it is shown whole.
    dialog.m_strName = longName + "y";  // a proposal longer than the limit is shown whole
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TRACK_LIST_NAME), longName + "y");
    dialog.SetDlgItemText(IDC_TRACK_LIST_NAME, c.typed);
    // The answer machinery reports each answer it gives on stderr as "answer" followed by the key,
    // and the checks below search for that.
    testing::internal::CaptureStderr();
    // Sending the OK click runs the dialog's OK handling without a modal loop; IsEnded then tells
    // whether it closed.
    dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.IsEnded(), c.ends);
    if (c.messageKey) {
      EXPECT_NE(said.find(std::string("answer ") + c.messageKey), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("answer box"), std::string::npos) << said;
    }
    if (c.ends) {
      // Names that are accepted are kept as typed, so three blanks stay three blanks and are not
      // trimmed.
      EXPECT_EQ(dialog.m_strName, c.typed);
    }
    dialog.DestroyWindow();
  }
}

TEST(TrackListProperties, TimesAreMonthDayYearOnATwelveHourClock) {
  struct Case {
    platform::LocalDateTime time;
    const char* shown;
  };
  const Case cases[] = {
      {{1999, 12, 31, 0, 30}, "12/31/1999 00:30AM"},
      {{1999, 12, 31, 11, 59}, "12/31/1999 11:59AM"},
      {{1999, 12, 31, 12, 15}, "12/31/1999 12:15PM"},
      {{1999, 12, 31, 13, 15}, "12/31/1999 01:15PM"},
      {{2026, 1, 2, 23, 5}, "01/02/2026 11:05PM"},
  };
  // Hour 0 shows as 00AM, not 12; hour 12 is 12PM; hour 13 is 01PM; months and days are padded to
  // two digits.
  for (const Case& c : cases) EXPECT_EQ(organizer::FormatListFileTime(c.time), c.shown);
}

TEST(TrackListProperties, TotalTimeIsMinutesAndSeconds) {
  struct Case {
    int64_t ms;
    const char* shown;
  };
  const Case cases[] = {{0, "00:00"},           {(75 * 60 + 5) * 1000, "75:05"}, {100 * 60000, "100:00"},
                        {59999, "00:59"},       {5 * 60000 + 999, "05:00"},      {int64_t{3000} * 60000, "3000:00"}};
  // Milliseconds are dropped rather than rounded: 59999 gives 00:59. Minutes have no upper limit:
  // 3000 minutes give 3000:00.
  for (const Case& c : cases) EXPECT_EQ(organizer::FormatListTotalTime(c.ms), c.shown) << c.ms;
}

TEST(TrackListProperties, APathIsCutWhereItStopsFitting) {
  // A text fits when its byte count is at most the width.
  auto within = [](size_t width) { return [width](const std::string& text) { return text.size() <= width; }; };
  EXPECT_EQ(organizer::WrapPathForTwoLines("/music/a.qsl", within(40)), "/music/a.qsl\n") << "fits: an empty second line";
  // "/music/" is exactly 7 bytes, so the cut falls right after it; a path that fits ends in '\n'
  // with an empty second line.
  EXPECT_EQ(organizer::WrapPathForTwoLines("/music/lists/party.qsl", within(7)), "/music/\nlists/party.qsl");
  EXPECT_EQ(organizer::WrapPathForTwoLines("/x", within(0)), "\n/x");
  EXPECT_EQ(organizer::WrapPathForTwoLines("", within(5)), "\n");
}

// A width that ends inside a letter of several bytes cuts before that letter, never inside it.
TEST(TrackListProperties, APathIsCutBetweenLettersOfSeveralBytes) {
  // Example: at width 8, "/" plus μ, ο, υ at two bytes each is 7, and adding σ would make 9, so
  // the cut comes before σ.
  testsupport::ScopedLocale locale("C.UTF-8");
  auto within = [](size_t width) { return [width](const std::string& text) { return text.size() <= width; }; };
  struct Case {
    const char* path;
    size_t width;  // in bytes
    const char* wrapped;
  };
  const Case cases[] = {
      {"/μουσική/λίστα.qsl", 8, "/μου\nσική/λίστα.qsl"},       // Greek, two bytes a letter
      {"/μουσική/λίστα.qsl", 9, "/μουσ\nική/λίστα.qsl"},       // the width ends on a letter's end
      {"/музыка/списки.qsl", 6, "/му\nзыка/списки.qsl"},       // Cyrillic
      {"/€uro/list.qsl", 3, "/\n€uro/list.qsl"},               // three bytes
      {"/🎵/party.qsl", 4, "/\n🎵/party.qsl"},                 // four bytes
      {"/🎵/party.qsl", 5, "/🎵\n/party.qsl"},
      {"🎵🎶", 7, "🎵\n🎶"},
      {"🎵", 3, "\n🎵"},
  };
  for (const Case& c : cases) {
    const std::string wrapped = organizer::WrapPathForTwoLines(c.path, within(c.width));
    EXPECT_EQ(wrapped, c.wrapped) << c.path << " within " << c.width;
    const std::string first = wrapped.substr(0, wrapped.find('\n'));
    // Whatever the width, the first line must be whole UTF-8 letters.
    EXPECT_TRUE(platform::IsValidUtf8(first)) << c.path << " within " << c.width;
  }
}

// The name shows its first 40 bytes, less where the 40th byte is inside a letter.
TEST_F(OrganizerDialogsTest, PropertiesShowTheNamesFirstFortyBytesInWholeLetters) {
  // Example: "x" plus 19 of Ж is 1 + 38 = 39 bytes, and a 20th Ж would end at byte 41; "ab" plus 9
  // of the four-byte 🎵 is 38.
  testsupport::ScopedLocale locale("C.UTF-8");
  auto times = [](const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
  };
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {times("a", 45), times("a", 40)},
      {times("Ω", 25), times("Ω", 20)},              // the 40th byte ends a letter
      {"x" + times("Ж", 25), "x" + times("Ж", 19)},  // the 40th byte is a letter's first
      {"ab" + times("🎵", 10), "ab" + times("🎵", 9)},
      {"Party 🎉", "Party 🎉"},
  };
  for (const Case& c : cases) {
    media::COrganizerSongList list;
    list.SetName(c.name);
    organizer::CTrackListPropertiesDlg dialog(&list);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    ASSERT_NE(dialog.GetDlgItem(IDC_LIST_PROPERTIES_NAME), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(IDC_LIST_PROPERTIES_NAME)->GetWindowText(), c.shown) << c.name;
    dialog.DestroyWindow();
  }
}

TEST_F(OrganizerDialogsTest, PropertiesShowTheListAndItsFile) {
  const std::string path = m_folder.Path() + "a list whose file name is long enough to need a second line of its own.qsl";
  media::COrganizerSongList list;
  list.SetName("Party");
  // Save returns 0 on success, and it creates the file whose dates the dialog shows.
  ASSERT_EQ(list.Save(&path), 0);
  list.AddToTotalTime((75 * 60 + 5) * 1000);
  organizer::CTrackListPropertiesDlg dialog(&list);
  ASSERT_TRUE(dialog.CreateFromTemplate());
  ASSERT_NE(dialog.GetDlgItem(IDC_LIST_PROPERTIES_NAME), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(IDC_LIST_PROPERTIES_NAME)->GetWindowText(), "Party");
  // No path was inserted, so the list counts no tracks.
  EXPECT_EQ(dialog.GetDlgItemText(IDC_LIST_PROPERTIES_TRACKS), "0");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_LIST_PROPERTIES_TIME), "75:05");
  const std::string file = dialog.GetDlgItemText(IDC_LIST_PROPERTIES_FILE);
  const size_t cut = file.find('\n');
  ASSERT_NE(cut, std::string::npos);
  EXPECT_GT(cut, 0u);
  EXPECT_LT(cut, path.size()) << "the path is too wide for one line of the field";
  // Joining the two parts gives back the path, so the wrap only adds the '\n'.
  EXPECT_EQ(file.substr(0, cut) + file.substr(cut + 1), path);
  // The file's times as the system keeps them, in local time.
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  struct tm local;
  localtime_r(&info.st_mtime, &local);
  // tm counts years from 1900 and months from 0, hence the corrections.
  const platform::LocalDateTime modified{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  EXPECT_EQ(dialog.GetDlgItemText(IDC_LIST_PROPERTIES_MODIFIED), organizer::FormatListFileTime(modified));
  // 18 is the length of a time in the form "12/31/1999 00:30AM".
  EXPECT_EQ(dialog.GetDlgItemText(IDC_LIST_PROPERTIES_CREATED).size(), 18u);
  dialog.DestroyWindow();

  ASSERT_EQ(::unlink(path.c_str()), 0);
  organizer::CTrackListPropertiesDlg gone(&list);
  ASSERT_TRUE(gone.CreateFromTemplate());
  // Once the file is unlinked the dialog finds no dates to show, and both date fields are empty.
  EXPECT_EQ(gone.GetDlgItemText(IDC_LIST_PROPERTIES_CREATED), "") << "a deleted file has no dates";
  EXPECT_EQ(gone.GetDlgItemText(IDC_LIST_PROPERTIES_MODIFIED), "");
  gone.DestroyWindow();
}

}  // namespace

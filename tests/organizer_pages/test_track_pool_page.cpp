// The Track Pool page in a real organizer window (offscreen): its load thread's fill and the
// filter, play of one row and of several, Scan with its dialog and the track lists' check,
// Delete and Remove with their questions, Ctrl+A, the column widths and order it keeps, and the
// details panel with its album art.
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faceplate/gdi_helpers.h"
#include "framework/control_messages.h"
#include "framework/cursor.h"
#include "framework/frame_wnd.h"
#include "framework/input_prefilter.h"
#include "framework/view.h"
#include "framework/list_tree_messages.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/typed_keys.h"
#include "framework/win_app.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "organizer_pages/organizer_page_fixture.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"
#include "resources/organizer_scan_ids.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"
#include "tests/support/modal_answering.h"

using namespace framework;
using organizer::CTrackListCtrl;
using organizer::CTrackPoolPage;

namespace {

// The player's main window: it keeps what the page asks it to play.
class PlayRecorder : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<PlayRecorder>(organizer::WM_PLAY_TRACK_LIST, &PlayRecorder::OnPlayList),
        MapMessage<PlayRecorder>(organizer::WM_PLAY_TRACK_RECORD, &PlayRecorder::OnPlayRecord)});
    return &map;
  }
  LRESULT OnPlayList(WPARAM kind, LPARAM list) {
    std::vector<std::string> paths;
    if (kind == 1) {
      const auto* songs = reinterpret_cast<const media::CSongList*>(list);
      for (int i = 0; i < songs->GetCount(); ++i) {
        media::songlist_entry entry{};
        songs->GetEntry(i, entry);
        paths.emplace_back(media::FieldText(entry.path));
      }
    }
    lists.push_back(paths);
    return 0;
  }
  LRESULT OnPlayRecord(WPARAM, LPARAM record) {
    records.emplace_back(media::FieldText(reinterpret_cast<const media::songlist_entry*>(record)->path));
    return 0;
  }
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> records;
};

class TrackPoolPageTest : public organizertest::OrganizerPageTest<PlayRecorder> {
 protected:
  // An organizer with the tracks in its pool and a track list "Mix" of the tracks in mix.
  void Open(const std::vector<std::string>& tracks, const std::vector<std::string>& mix = {}) {
    MakeSheet();
    for (const std::string& track : tracks) ASSERT_TRUE(m_sheet->AddTrackFile(track)) << track;
    if (!mix.empty()) {
      ASSERT_EQ(m_sheet->LoadTrackListFile("Mix", &m_mix), 1);
      for (const std::string& track : mix) m_mix->InsertPath(m_mix->GetCount(), track);
      ASSERT_TRUE(m_mix->SaveFile());
    }
    ASSERT_TRUE(m_sheet->ShowPage(kTrackPoolPage, &m_player));
    m_page = dynamic_cast<CTrackPoolPage*>(m_sheet->GetPage(kTrackPoolPage));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(WaitForLoad());
  }
  // A load is done once the page took its end: the filter combo is enabled again.
  bool WaitForLoad() {
    return organizertest::PumpPagesUntil([this] {
      CWnd* combo = m_page->GetDlgItem(IDC_TRACK_POOL_FILTER);
      return !m_page->IsLoading() && combo && combo->IsWindowEnabled() && m_sheet->GetBusyCount() == 0;
    });
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int row = 0; row < m_page->ListView().GetItemCount(); ++row) titles.push_back(m_page->ListView().GetItemText(row, 1));
    return titles;
  }
  void SelectRows(const std::vector<int>& rows) {
    CTrackListCtrl& list = m_page->ListView();
    list.DeselectItem(-1);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    if (!rows.empty()) list.SelectItem(rows.front());
  }
  void ChooseFilter(int item) {
    CComboBox combo(m_page->GetDlgItem(IDC_TRACK_POOL_FILTER));
    combo.SetCurSel(item);
    m_page->SendMessage(platform::WM_COMMAND, (CBN_SELCHANGE << 16) | IDC_TRACK_POOL_FILTER, 0);
  }

  CTrackPoolPage* m_page = nullptr;
  organizer::TrackListPtr m_mix;
};

TEST_F(TrackPoolPageTest, TheLoadListsThePoolSortedByTitleAndTheFilterShowsOneList) {
  const std::string gamma = Wav("Gamma.wav"), alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav");
  Open({gamma, alpha, beta}, {beta, gamma});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  CTrackListCtrl& list = m_page->ListView();
  EXPECT_EQ(list.GetColumnCount(), organizer::kTrackColumnCount);
  EXPECT_EQ(list.GetItemText(0, 5), "00:00") << "the time column of a 0.4-second WAV";
  EXPECT_EQ(list.m_nCurrentRow, 0) << "a finished load selects the first row";
  CComboBox combo(m_page->GetDlgItem(IDC_TRACK_POOL_FILTER));
  ASSERT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetLBText(0), "All tracks");
  EXPECT_EQ(combo.GetLBText(1), "Mix");

  ChooseFilter(1);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Beta", "Gamma"}));
  EXPECT_TRUE(m_sheet->IsTrackListCurrent());
  // The list already shown: nothing is refilled, and the load still ends.
  list.DeleteItem(0);
  ChooseFilter(1);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Gamma"}));
  ChooseFilter(0);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

// The organizer keeps the filter's list when it closes. Started again, the page names the list
// it shows, though other lists' names differ from it only in letter case or begin with it.
TEST_F(TrackPoolPageTest, AfterARestartTheFilterNamesAndShowsTheListChosenBefore) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav");
  struct Case {
    const char* name;
    std::vector<std::string> tracks;
    std::vector<std::string> titles;
  } const cases[] = {
      {"ROCK 2", {beta}, {"Beta"}},
      {"Rock", {alpha}, {"Alpha"}},
      {"ÉMILE", {gamma}, {"Gamma"}},
      {"Émile", {alpha, beta, gamma}, {"Alpha", "Beta", "Gamma"}},
  };
  MakeSheet();
  for (const std::string& track : {alpha, beta, gamma}) ASSERT_TRUE(m_sheet->AddTrackFile(track)) << track;
  for (const Case& c : cases) {
    organizer::TrackListPtr list;
    ASSERT_EQ(m_sheet->LoadTrackListFile(c.name, &list), 1) << c.name;
    for (const std::string& track : c.tracks) list->InsertPath(list->GetCount(), track);
    ASSERT_TRUE(list->SaveFile()) << c.name;
  }
  auto showTrackPool = [this] {
    if (!m_sheet) MakeSheet();
    ASSERT_TRUE(m_sheet->ShowPage(kTrackPoolPage, &m_player));
    m_page = dynamic_cast<CTrackPoolPage*>(m_sheet->GetPage(kTrackPoolPage));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(WaitForLoad());
  };
  auto close = [this] {
    m_sheet->DestroyWindow();
    m_sheet.reset();
    m_page = nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(showTrackPool());
    CComboBox combo(m_page->GetDlgItem(IDC_TRACK_POOL_FILTER));
    int item = combo.GetCount() - 1;
    while (item > 0 && combo.GetLBText(item) != c.name) --item;
    ASSERT_GT(item, 0);
    ChooseFilter(item);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(Titles(), c.titles);
    close();

    ASSERT_NO_FATAL_FAILURE(showTrackPool());
    CComboBox again(m_page->GetDlgItem(IDC_TRACK_POOL_FILTER));
    EXPECT_EQ(again.GetLBText(again.GetCurSel()), c.name);
    EXPECT_EQ(Titles(), c.titles);
    close();
  }
}

TEST_F(TrackPoolPageTest, PlayTakesTheCurrentRowOrAListOfTheSelectedRowsInOrder) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav");
  Open({alpha, beta, gamma});
  SelectRows({1});
  m_page->OnPlay();
  EXPECT_EQ(m_player.records, (std::vector<std::string>{beta}));
  SelectRows({0, 2});
  m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_POOL_PLAY, 0);
  ASSERT_EQ(m_player.lists.size(), 1u);
  EXPECT_EQ(m_player.lists[0], (std::vector<std::string>{alpha, gamma}));
  ASSERT_NE(m_page->SelectionList(), nullptr);
  EXPECT_EQ(m_page->SelectionList()->GetName(), " ");
  // No current row: nothing plays.
  m_page->ListView().DeselectItem(-1);
  m_page->OnPlay();
  EXPECT_EQ(m_player.records.size(), 1u);
  EXPECT_EQ(m_player.lists.size(), 1u);
}

TEST_F(TrackPoolPageTest, RemoveAsksForEachTrackAndDontAskHoldsOnlyWithYes) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav");
  Open({alpha, beta, gamma});
  // No keeps the track; a ticked No remembers nothing.
  Answer("dlg:581 1213 2\n");
  SelectRows({0});
  m_page->RemoveSelectedTracks();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_NE(m_sheet->FindPoolTrack(alpha), nullptr);
  // Yes with the tick removes it from the view and the pool; the next removal asks nothing.
  Answer("dlg:581 1213 1\n");
  SelectRows({0});
  m_page->RemoveSelectedTracks();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Beta", "Gamma"}));
  EXPECT_EQ(m_sheet->FindPoolTrack(alpha), nullptr);
  Answer("");
  SelectRows({0, 1});
  m_page->SendMessage(platform::WM_COMMAND, organizer::kCommandRemoveTrack, 0);
  EXPECT_TRUE(Titles().empty());
  EXPECT_EQ(m_sheet->FindPoolTrack(beta), nullptr);
  EXPECT_EQ(m_sheet->FindPoolTrack(gamma), nullptr);
  EXPECT_TRUE(std::filesystem::exists(alpha)) << "removal leaves the files";
}

// Each removal restarts the walk at the first selected row: a track the user kept stays kept,
// in the pool and, for Delete, on the disk.
class KeptTrackTest : public TrackPoolPageTest {
 protected:
  void RunKeepingTheFirst(void (CTrackPoolPage::*command)(), bool filesGo) {
    const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav");
    Open({alpha, beta, gamma});
    Answer("dlg:581 2\ndlg:581 1\ndlg:581 1\n");
    SelectRows({0, 1, 2});
    (m_page->*command)();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha"}));
    EXPECT_NE(m_sheet->FindPoolTrack(alpha), nullptr);
    EXPECT_TRUE(std::filesystem::exists(alpha));
    for (const std::string& gone : {beta, gamma}) {
      EXPECT_EQ(m_sheet->FindPoolTrack(gone), nullptr);
      EXPECT_EQ(std::filesystem::exists(gone), !filesGo);
    }
  }
};

TEST_F(KeptTrackTest, RemoveFromPoolDoesNotAskAgainAboutATrackKeptWithNo) {
  RunKeepingTheFirst(&CTrackPoolPage::RemoveSelectedTracks, false);
}

TEST_F(KeptTrackTest, DeleteTrackDoesNotAskAgainAboutATrackKeptWithNo) {
  RunKeepingTheFirst(&CTrackPoolPage::DeleteSelectedTracks, true);
}

// The user at the Delete questions: each time one shows, what the page shows as current (the
// list's current row and the panel's title) is read, and the question is answered with the next
// of the given buttons, pressed in the dialog.
class DeleteQuestionUser : public QObject {
 public:
  DeleteQuestionUser(CTrackPoolPage& page, std::vector<int> buttons) : m_page(page), m_buttons(std::move(buttons)) {
    qApp->installEventFilter(this);
    m_look.setInterval(5);
    QObject::connect(&m_look, &QTimer::timeout, [this] { Look(); });
    m_look.start();
  }
  ~DeleteQuestionUser() override { qApp->removeEventFilter(this); }
  // Per question: the current row's title and the panel's title, as the user saw them.
  std::vector<std::pair<std::string, std::string>> seen;

 protected:
  // One dialog object asks every question: each showing of it is a question.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) m_asked = true;
    return false;
  }

 private:
  void Look() {
    CWnd* question = WindowOfWidget(QApplication::activeModalWidget());
    if (!question || !m_asked || m_next >= m_buttons.size()) return;
    m_asked = false;
    CTrackListCtrl& list = m_page.ListView();
    const int current = list.m_nCurrentRow;
    seen.emplace_back(current >= 0 ? list.GetItemText(current, 1) : std::string(), m_page.GetDlgItemText(IDC_TRACK_POOL_TITLE));
    question->SendMessage(platform::WM_COMMAND, static_cast<WPARAM>(m_buttons[m_next++]), 0);
  }

  CTrackPoolPage& m_page;
  std::vector<int> m_buttons;
  size_t m_next = 0;
  bool m_asked = false;
  QTimer m_look;
};

// Several tracks deleted at once are asked about one by one ("Are you sure you want to delete
// this track?"): the row asked about is the current one and its details are in the panel, not
// those of the row last clicked. A track kept with No is current after the walk.
TEST_F(TrackPoolPageTest, EachDeleteQuestionShowsTheTrackItAsksAbout) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav"), zulu = Wav("Zulu.wav");
  Open({alpha, beta, gamma, zulu});
  Answer("dlg:581 show\ndlg:581 show\ndlg:581 show\n");
  // Alpha, Beta and Gamma selected, as a Shift+click on Gamma leaves them: Gamma is current.
  SelectRows({2, 0, 1});
  ASSERT_EQ(m_page->ListView().GetItemText(m_page->ListView().m_nCurrentRow, 1), "Gamma");
  DeleteQuestionUser user(*m_page, {IDOK, IDCANCEL, IDOK});
  m_page->DeleteSelectedTracks();
  ASSERT_EQ(user.seen.size(), 3u);
  for (size_t i = 0; i < user.seen.size(); ++i) {
    const char* asked = i == 0 ? "Alpha" : i == 1 ? "Beta" : "Gamma";
    EXPECT_EQ(user.seen[i].first, asked) << "question " << i;
    EXPECT_EQ(user.seen[i].second.rfind(asked, 0), 0u) << "question " << i << ": the panel shows " << user.seen[i].second;
  }
  EXPECT_FALSE(std::filesystem::exists(alpha));
  EXPECT_TRUE(std::filesystem::exists(beta));
  EXPECT_FALSE(std::filesystem::exists(gamma));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Beta", "Zulu"}));
  CTrackListCtrl& list = m_page->ListView();
  ASSERT_GE(list.m_nCurrentRow, 0) << "after the walk no row is current";
  EXPECT_EQ(list.GetItemText(list.m_nCurrentRow, 1), "Beta");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_POOL_TITLE).rfind("Beta", 0), 0u);
}

TEST_F(TrackPoolPageTest, DeleteRemovesTheFileOnYesAndIsRefusedWhileBusy) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav");
  Open({alpha, beta});
  Answer("dlg:581 2\n");
  SelectRows({0});
  m_page->DeleteSelectedTracks();
  EXPECT_TRUE(std::filesystem::exists(alpha));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta"}));

  Answer("dlg:581 1\n");
  SelectRows({0});
  m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_POOL_DELETE, 0);
  EXPECT_FALSE(std::filesystem::exists(alpha));
  EXPECT_EQ(m_sheet->FindPoolTrack(alpha), nullptr);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Beta"}));

  // A file that cannot be deleted keeps its row and record, and the user is told.
  std::filesystem::remove(beta);
  Answer("dlg:581 1\nbox:0 1\n");
  SelectRows({0});
  m_page->DeleteSelectedTracks();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Beta"}));
  EXPECT_NE(m_sheet->FindPoolTrack(beta), nullptr);
  EXPECT_FALSE(TestAnswers::Take("box:0")) << "the failure was told";

  // While the organizer is busy the page refuses, and says so.
  m_sheet->BeginBusy();
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return !m_page->IsIdle(); }));
  EXPECT_FALSE(m_page->GetDlgItem(IDC_TRACK_POOL_DELETE)->IsWindowEnabled());
  EXPECT_NE(m_page->RowMenu().GetMenuState(organizer::kCommandRemoveTrack, MF_BYCOMMAND) & MF_GRAYED, 0u);
  Answer("box:0 1\n");
  SelectRows({0});
  m_page->DeleteSelectedTracks();
  EXPECT_FALSE(TestAnswers::Take("box:0")) << "the refusal was told";
  m_sheet->EndBusy();
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return m_page->IsIdle(); }));
  EXPECT_TRUE(m_page->GetDlgItem(IDC_TRACK_POOL_DELETE)->IsWindowEnabled());
}

// A right click on a row selects it, makes it current and shows the row menu
// at the cursor, whose choice runs as the page's command; the pool's changes are greyed while
// the organizer is busy.
TEST_F(TrackPoolPageTest, RightClickSelectsTheRowAndTheRowMenuRunsTheChosenCommand) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav"), gamma = Wav("Gamma.wav");
  Open({alpha, beta, gamma});
  CTrackListCtrl& list = m_page->ListView();
  const auto rightClick = [&list](int row) {
    CRect bounds;
    ASSERT_TRUE(list.GetItemRect(row, &bounds, LVIR_BOUNDS));
    CPoint at{bounds.left + 40, (bounds.top + bounds.bottom) / 2};
    CPoint screen = at;
    list.ClientToScreen(screen);
    SetCursorPos(screen.x, screen.y);
    list.SendMessage(platform::WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    list.SendMessage(platform::WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    platform::PumpWaitingMessages();
  };

  // A right click on a selected row keeps the selection.
  SelectRows({0, 2});
  list.SelectItem(0);
  Answer("menu 32975\n");
  rightClick(2);
  EXPECT_EQ(list.GetSelectedCount(), 2);
  EXPECT_EQ(list.m_nCurrentRow, 2);
  ASSERT_EQ(m_player.lists.size(), 1u) << "Play Track with two rows selected plays a list of them";
  EXPECT_EQ(m_player.lists[0], (std::vector<std::string>{alpha, gamma}));

  m_sheet->BeginBusy();
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return !m_page->IsIdle(); }));
  SelectRows({});
  Answer("menu 32976\nmenu 32973\n");
  testing::internal::CaptureStderr();
  rightClick(1);
  rightClick(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer menu 0\nanswer menu 0\n") << "greyed while busy";
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  m_sheet->EndBusy();
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return m_page->IsIdle(); }));

  SelectRows({});
  Answer("menu 32976\ndlg:581 1\n");
  rightClick(1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(m_sheet->FindPoolTrack(beta), nullptr);
  EXPECT_TRUE(std::filesystem::exists(beta)) << "removal leaves the file";

  SelectRows({});
  Answer("menu 32973\ndlg:581 1\n");
  rightClick(0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Gamma"}));
  EXPECT_FALSE(std::filesystem::exists(alpha)) << "Delete Track deletes the file";
}

TEST_F(TrackPoolPageTest, CtrlASelectsEveryRowAndKeepsTheCurrentOne) {
  Open({Wav("Alpha.wav"), Wav("Beta.wav"), Wav("Gamma.wav")});
  CTrackListCtrl& list = m_page->ListView();
  SelectRows({1});
  list.SetFocus();
  EXPECT_TRUE(m_page->TranslatePageKey('A', true, false, false));
  EXPECT_EQ(list.GetSelectedCount(), 3);
  EXPECT_EQ(list.m_nCurrentRow, 1);
  EXPECT_FALSE(m_page->TranslatePageKey('A', false, false, false)) << "A alone is the list's";
}

TEST_F(TrackPoolPageTest, ColumnWidthsAndOrderAreKeptAndABadOrderIsIgnored) {
  m_app.WriteProfileInt("Settings", "TrackPoolTitle", 150);
  m_app.WriteProfileString("Settings", "TrackPool", "0-2-1-3-4-5-6");
  Open({Wav("Alpha.wav")});
  CTrackListCtrl& list = m_page->ListView();
  EXPECT_EQ(list.GetColumnWidth(1), 150);
  EXPECT_EQ(list.GetColumnWidth(2), 100) << "the default";
  int order[7] = {};
  ASSERT_TRUE(list.GetColumnOrderArray(order, 7));
  EXPECT_EQ(std::vector<int>(order, order + 7), (std::vector<int>{0, 2, 1, 3, 4, 5, 6}));
  list.SetColumnWidth(3, 77);
  m_sheet->DestroyWindow();
  EXPECT_EQ(m_app.GetProfileInt("Settings", "TrackPoolAlbum", 0), 77);
  EXPECT_EQ(m_app.GetProfileInt("Settings", "TrackPoolDownload Date", 0), 120);
  EXPECT_EQ(m_app.GetProfileString("Settings", "TrackPool", ""), "0-2-1-3-4-5-6");

  for (const char* bad : {"0-1-1-3-4-5-6", "6-5-4", "9-8-7-6-5-4-3"}) {
    SCOPED_TRACE(bad);
    m_app.WriteProfileString("Settings", "TrackPool", bad);
    ASSERT_TRUE(m_sheet->ShowPage(kTrackPoolPage, &m_player));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(m_page->ListView().GetColumnOrderArray(order, 7));
    EXPECT_EQ(std::vector<int>(order, order + 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    m_sheet->DestroyWindow();
  }
}

// The player's view: it keeps the keys it is sent.
// The Scan button: the "Scan for Tracks" dialog's answer decides where the walk goes (its first
// item every local hard drive, a recent folder that folder, Cancel nowhere); a scan that found
// something shows the whole pool again and checks the track lists, whose missing entry the
// Missing Track dialog then resolves (here: Remove).
TEST_F(TrackPoolPageTest, ScanWalksTheChosenFolderShowsThePoolAndChecksTheTrackLists) {
  struct ScanCase {
    const char* name;
    int selection;       // the dialog's remembered item: 0 every local hard drive, 2 the recent folder
    const char* script;  // the answers to "Scan for Tracks" and "Missing Track Error"
    std::vector<std::string> titles;
    bool listChecked;    // the missing entry was resolved (the Missing Track dialog was asked)
  };
  const std::vector<ScanCase> cases = {
      {"Cancel scans nothing", 2, "dlg:588 2\ndlg:590 1267\n", {"Alpha"}, false},
      {"the recent folder", 2, "dlg:588 1\ndlg:590 1267\n", {"Alpha", "Delta"}, true},
      {"nothing new: the lists are not checked", 2, "dlg:588 1\ndlg:590 1267\n", {"Alpha", "Delta"}, false},
      {"every local hard drive", 0, "dlg:588 1\ndlg:590 1267\n", {"Alpha", "Delta", "Echo"}, true},
  };
  const std::string alpha = Wav("Alpha.wav");
  std::filesystem::create_directories(m_folder.Path() + "music");
  std::filesystem::create_directories(m_folder.Path() + "drive");
  // A walk takes MP3 files (a WAV joins only when handed over).
  std::filesystem::copy_file(tavoro_test_data("mp3/l3_m1_44k_switched_blocks.mp3"), m_folder.Path() + "music/Delta.mp3");
  std::filesystem::copy_file(tavoro_test_data("mp3/l3_m1_44k_switched_blocks.mp3"), m_folder.Path() + "drive/Echo.mp3");
  std::filesystem::create_directories(m_folder.Path() + "gone");
  Open({alpha}, {alpha});
  m_sheet->SetLocalDrives({m_folder.Path() + "drive/"});
  m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", 1);
  m_app.WriteProfileString(organizer::CScanTracksDlg::kSection, "ListEntry0", m_folder.Path() + "music/");
  int round = 0;
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A track of its own each time: the organizer asks about a missing track once in its life.
    const std::string gone = m_folder.Path() + "gone/Foxtrot" + std::to_string(round++) + ".wav";
    std::filesystem::copy_file(tavoro_test_data("wav/sine_s16_mono_11025.wav"), gone, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(m_mix->InsertPath(m_mix->GetCount(), gone), 0);
    std::filesystem::remove(gone);
    ChooseFilter(1);
    ASSERT_TRUE(WaitForLoad());
    m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "LastSelection", c.selection);
    Answer(c.script);
    m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_POOL_SCAN, 0);
    // What the scan told the pages is taken before the view is looked at.
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(TestAnswers::Take("dlg:588").has_value());
    EXPECT_EQ(TestAnswers::Take("dlg:590").has_value(), !c.listChecked);
    std::vector<std::string> entries;
    for (int i = 0; i < m_mix->GetCount(); ++i) {
      media::songlist_entry entry{};
      m_mix->GetEntry(i, entry);
      entries.emplace_back(media::FieldText(entry.path));
    }
    const std::vector<std::string> expected = c.listChecked ? std::vector<std::string>{alpha} : std::vector<std::string>{alpha, gone};
    EXPECT_EQ(entries, expected);
    // Cancel leaves the filtered view; a walk, even one that found nothing, makes the pool current.
    EXPECT_EQ(Titles(), c.titles);
    if (c.listChecked) {
      EXPECT_FALSE(m_sheet->IsTrackListCurrent());
      EXPECT_EQ(CComboBox(m_page->GetDlgItem(IDC_TRACK_POOL_FILTER)).GetCurSel(), 0);
      EXPECT_EQ(m_page->ListView().m_nCurrentRow, 0);
    }
    while (m_mix->GetCount() > 1) m_mix->RemoveEntry(m_mix->GetCount() - 1);
  }
}

// The user at the modal windows a scan shows: in "Scan for Tracks", once the focus is in its
// folder field, keys are pressed there as the window system delivers them; every message box is
// read and closed with OK. A dialog whose field never gets the focus is cancelled.
class ScanDialogUser {
 public:
  explicit ScanDialogUser(std::vector<std::string> keys) : m_keys(std::move(keys)) {
    m_look.setInterval(10);
    QObject::connect(&m_look, &QTimer::timeout, [this] { Look(); });
    m_look.start();
  }
  std::vector<std::string> boxes;
  bool typed = false;

 private:
  static constexpr int kLooksForTheFocus = 500;

  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.push_back(box->text().toStdString());
      box->done(QMessageBox::Ok);
      return;
    }
    if (!modal || modal->windowTitle() != "Scan for Tracks" || typed) return;
    CWnd* field = WindowOfWidget(QApplication::focusWidget());
    if (!field || field->GetDlgCtrlID() != IDC_SCAN_FOLDER_COMBO) {
      if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && ++m_looks > kLooksForTheFocus) dialog->reject();
      return;
    }
    typed = true;
    for (const std::string& step : m_keys) frameworktest::PressKeys(*field, step);
  }

  std::vector<std::string> m_keys;
  QTimer m_look;
  int m_looks = 0;
};

// A folder typed into the Scan dialog's field, over its chosen item (here every local hard
// drive), is where the walk goes; typed as the start of a recent folder, it is not completed to
// it. A typed folder that is not there is named in a box, and nothing joins. The recent folders
// stay as they were, and the selection written is none (-1).
TEST_F(TrackPoolPageTest, AFolderTypedIntoTheScanDialogIsTheOneWalked) {
  const std::string alpha = Wav("Alpha.wav");
  const std::string mp3 = tavoro_test_data("mp3/l3_m1_44k_switched_blocks.mp3");
  for (const char* file : {"drive/Echo.mp3", "typed-old/Delta.mp3", "typed/Golf.mp3"}) {
    std::filesystem::create_directories(std::filesystem::path(m_folder.Path() + file).parent_path());
    std::filesystem::copy_file(mp3, m_folder.Path() + file);
  }
  Open({alpha});
  m_sheet->SetLocalDrives({m_folder.Path() + "drive/"});
  const std::string recent = m_folder.Path() + "typed-old/";
  m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", 1);
  m_app.WriteProfileString(organizer::CScanTracksDlg::kSection, "ListEntry0", recent);
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> titles;
    std::vector<std::string> boxes;
  };
  const std::string missing = m_folder.Path() + "not here";
  const Case cases[] = {
      {"a folder whose path starts a recent folder's", m_folder.Path() + "typed", {"Alpha", "Golf"}, {}},
      {"a folder that is not there", missing, {"Alpha", "Golf"}, {"These folders could not be scanned:\n\n" + missing + ": does not exist"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_app.WriteProfileInt(organizer::CScanTracksDlg::kSection, "LastSelection", 0);
    ScanDialogUser user({"<Ctrl+A>", c.typed, "<Enter>"});
    m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_POOL_SCAN, 0);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(user.typed) << "the folder field had the focus";
    EXPECT_EQ(user.boxes, c.boxes);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(m_app.GetProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", 0), 1);
    EXPECT_EQ(m_app.GetProfileString(organizer::CScanTracksDlg::kSection, "ListEntry0"), recent);
    EXPECT_EQ(m_app.GetProfileInt(organizer::CScanTracksDlg::kSection, "LastSelection", 0), -1);
  }
}

class KeyRecordingView : public CView {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CView::StaticMap(), {MapMessage<KeyRecordingView>(platform::WM_KEYDOWN, &KeyRecordingView::OnKey)});
    return &map;
  }
  void OnDraw(CDC*) override {}
  LRESULT OnKey(WPARAM key, LPARAM) {
    keys.push_back(static_cast<int>(key));
    return 0;
  }
  std::vector<int> keys;
};

TEST_F(TrackPoolPageTest, SpaceGoesToThePlayerWhicheverControlHasTheFocusAndEnterPlays) {
  const std::string alpha = Wav("Alpha.wav");
  Open({alpha});
  CFrameWnd frame;
  ASSERT_TRUE(frame.Create("Tavoro Player", 0, CRect{0, 0, 200, 100}, nullptr, 0));
  KeyRecordingView view;
  ASSERT_TRUE(view.Create("", WS_CHILD | WS_VISIBLE, CRect{0, 0, 200, 100}, &frame, AFX_IDW_PANE_FIRST));
  frame.SetActiveView(&view);
  m_app.m_pMainWnd = &frame;
  m_page->ListView().SetFocus();
  EXPECT_TRUE(m_page->TranslatePageKey(VK_SPACE, false, false, false));
  m_page->GetDlgItem(IDC_TRACK_POOL_PLAY)->SetFocus();
  EXPECT_TRUE(m_page->TranslatePageKey(VK_SPACE, false, false, false));
  EXPECT_EQ(view.keys, (std::vector<int>{VK_SPACE, VK_SPACE}));
  frame.SetActiveView(nullptr);
  m_app.m_pMainWnd = &m_player;
  // Enter in the list plays its current row instead of pressing a button.
  EXPECT_FALSE(m_page->TranslatePageKey(VK_RETURN, false, false, false)) << "the list does not have the focus";
  m_page->ListView().SetFocus();
  m_page->ListView().SelectItem(0);
  EXPECT_TRUE(m_page->TranslatePageKey(VK_RETURN, false, false, false));
  EXPECT_EQ(m_player.records, (std::vector<std::string>{alpha}));
}

// Keys pressed in the list as the window system delivers them; after each, the panel shows the
// row the key selected. Removing that row empties the panel.
TEST_F(TrackPoolPageTest, ThePanelFollowsTheKeysAndClearsWhenItsRowGoes) {
  Open({Wav("Alpha.wav"), Wav("Beta.wav"), Wav("Gamma.wav"), Wav("Delta.wav")});
  CTrackListCtrl& list = m_page->ListView();
  list.SetFocus();
  auto panelTitle = [this] { return m_page->GetDlgItem(IDC_TRACK_POOL_TITLE)->GetWindowText(); };
  auto press = [&](int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    static_cast<QObject*>(list.Widget())->event(&down);
  };
  EXPECT_EQ(panelTitle().rfind("Alpha", 0), 0u) << panelTitle();
  const struct {
    int key;
    const char* title;
  } steps[] = {{Qt::Key_End, "Gamma"}, {Qt::Key_Up, "Delta"}, {Qt::Key_Home, "Alpha"}, {Qt::Key_Down, "Beta"}, {Qt::Key_Down, "Delta"}};
  for (const auto& step : steps) {
    press(step.key);
    ASSERT_GE(list.m_nCurrentRow, 0);
    EXPECT_EQ(list.GetItemText(list.m_nCurrentRow, 1), step.title);
    EXPECT_EQ(panelTitle().rfind(step.title, 0), 0u) << step.title << " / " << panelTitle();
  }
  Answer("dlg:581 1213 1\n");
  m_page->RemoveSelectedTracks();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(panelTitle(), "");
  EXPECT_EQ(m_page->GetDlgItem(IDC_TRACK_POOL_PATH)->GetWindowText(), "");
}

// Another program's change taken in while a Delete question is open takes the track asked about
// out of the pool (a finished download saved the pool meanwhile): whatever the answer, the page
// does not read the track again and leaves its file, no longer the pool's to delete; the walk
// goes on with the next selected track.
TEST_F(TrackPoolPageTest, ATrackThatLeavesThePoolWhileItsDeleteQuestionIsOpenIsLeftAlone) {
  const std::string alpha = Wav("Alpha.wav"), beta = Wav("Beta.wav");
  Open({alpha, beta, Wav("Gamma.wav")});
  SelectRows({0, 1});
  // The questions show (offscreen) and wait: No for Alpha's, Yes for Beta's, each answered by
  // its key once the track left the pool.
  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
  std::vector<std::string> asked;
  QTimer answering;
  answering.setInterval(20);
  QObject::connect(&answering, &QTimer::timeout, [&] {
    QWidget* question = QApplication::activeModalWidget();
    if (!question) return;
    const std::string title = m_page->GetDlgItem(IDC_TRACK_POOL_TITLE)->GetWindowText();
    const std::string track = title.rfind("Alpha", 0) == 0 ? alpha : beta;
    if (asked.empty() || asked.back() != track) {
      asked.push_back(track);
      ASSERT_EQ(m_sheet->RemovePoolTrack(m_sheet->FindPoolTrack(track)), 1);
    }
    testsupport::PressKeyIn(question, track == alpha ? Qt::Key_Escape : Qt::Key_Return);
  });
  answering.start();
  m_page->DeleteSelectedTracks();
  answering.stop();
  EXPECT_EQ(asked, (std::vector<std::string>{alpha, beta}));
  EXPECT_TRUE(std::filesystem::exists(alpha));
  EXPECT_TRUE(std::filesystem::exists(beta));
  EXPECT_EQ(Titles(), std::vector<std::string>{"Gamma"});
}

// A track that leaves the pool another way than by this page (another program's change taken in,
// another page) leaves its row here too, and the panel that showed it.
TEST_F(TrackPoolPageTest, ATrackRemovedFromThePoolElsewhereLeavesItsRowAndThePanel) {
  const std::string beta = Wav("Beta.wav");
  Open({Wav("Alpha.wav"), beta, Wav("Gamma.wav")});
  const organizer::PoolRecordPtr record = m_sheet->FindPoolTrack(beta);
  ASSERT_NE(record, nullptr);
  m_page->ShowTrackDetails(record.get());
  ASSERT_EQ(m_page->GetDlgItem(IDC_TRACK_POOL_TITLE)->GetWindowText().rfind("Beta", 0), 0u);
  ASSERT_EQ(m_sheet->RemovePoolTrack(record), 1);
  platform::PumpWaitingMessages();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(m_page->GetDlgItem(IDC_TRACK_POOL_TITLE)->GetWindowText(), "");
}

// Letters typed in the list, as the user types them, move to the next track whose title starts
// with them, accents or not, and the panel shows it as after an arrow key.
TEST_F(TrackPoolPageTest, ThePanelFollowsTypedText) {
  const std::string echo = "\xc3\x89" "cho";
  Open({Wav("Alpha.wav"), Wav("Beta.wav"), Wav("Gamma.wav"), Wav("Delta.wav"), Wav(echo + ".wav")});
  CTrackListCtrl& list = m_page->ListView();
  list.SetFocus();
  frameworktest::InputInterval interval(frameworktest::kEveryKeyAPause);
  const struct {
    const char* typed;
    std::string title;
  } steps[] = {{"d", "Delta"}, {"\xc3\xa9", echo}, {"g", "Gamma"}, {"e", echo}, {"B", "Beta"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    frameworktest::PressKeys(list, step.typed);
    ASSERT_GE(list.m_nCurrentRow, 0);
    EXPECT_EQ(list.GetItemText(list.m_nCurrentRow, 1), step.title);
    const std::string panel = m_page->GetDlgItem(IDC_TRACK_POOL_TITLE)->GetWindowText();
    EXPECT_EQ(panel.rfind(step.title, 0), 0u) << panel;
  }
}

// A file dragged from the file manager onto the pool's list is taken, and joins the pool.
TEST_F(TrackPoolPageTest, AFileDroppedOnThePoolJoinsIt) {
  Open({Wav("Alpha.wav")});
  const std::string dropped = Wav("Zulu.wav");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QObject* target = m_page->ListView().Widget();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  target->event(&enter);
  EXPECT_TRUE(enter.isAccepted()) << "the drop is refused";
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  target->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  ASSERT_NE(m_sheet->FindPoolTrack(dropped), nullptr);
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return Titles().size() == 2; }));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Zulu"}));
}

// ---- Details panel ----------------------------------------------------------------------------

// A GIF89a of width x height pixels of colour 0 (red; colour 1 blue), no transparency. The LZW
// data sends a clear code before every second pixel, so that its codes stay 3 bits wide.
std::vector<uint8_t> RedGif(uint16_t width, uint16_t height) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0x80, 0, 0,
                              255, 0, 0, 0, 0, 255,  // the colour table
                              0x2C, 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 2};
  std::vector<int> codes;
  const int pixels = width * height;
  for (int i = 0; i < pixels; ++i) {
    if (i % 2 == 0) codes.push_back(4);  // clear
    codes.push_back(0);
  }
  codes.push_back(5);  // end
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += 3;
    while (count >= 8) {
      data.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) data.push_back(static_cast<uint8_t>(bits));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    gif.push_back(static_cast<uint8_t>(n));
    gif.insert(gif.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  gif.push_back(0);
  gif.push_back(0x3B);
  return gif;
}

class TrackDetailsPanelTest : public TrackPoolPageTest {
 protected:
  // A track file whose album art is picture (written to a file of its own first).
  std::string TrackWithArt(const std::string& name, const std::vector<uint8_t>& picture, size_t padTo = 0) {
    const std::string art = m_folder.Path() + name + ".gif";
    {
      std::ofstream out(art, std::ios::binary);
      out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
      if (padTo > picture.size()) {
        out.seekp(static_cast<std::streamoff>(padTo - 1));
        out.put(0);
      }
    }
    const std::string path = m_folder.Path() + name;
    const std::string command = std::string(TRACKGEN_PATH) + " --song '" + tavoro_test_data("aac/sine_stereo_24000.aac") +
                                "' --picture 1='" + art + "' '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }
  CRect ArtFrame() {
    CRect place;
    m_page->GetDlgItem(IDC_TRACK_POOL_ART_FRAME)->GetWindowRect(place);
    CPoint corner{place.left, place.top};
    m_page->ScreenToClient(corner);
    return CRect{corner.x, corner.y, corner.x + place.Width(), corner.y + place.Height()};
  }
  bool NoArtShown() {
    return m_page->GetDlgItem(IDC_ALBUM_ART_NOT_AVAILABLE)->IsWindowVisible() &&
           m_page->GetDlgItem(IDC_TRACK_POOL_ART_FRAME)->IsWindowVisible();
  }
};

TEST_F(TrackDetailsPanelTest, AlbumArtIsDrawnAspectFittedInTheFrameWithABlackEdge) {
  const std::string track = TrackWithArt("Wide.vqt", RedGif(4, 2));
  Open({track});
  const organizer::PoolRecordPtr record = m_sheet->FindPoolTrack(track);
  ASSERT_NE(record, nullptr);
  m_page->ShowTrackDetails(record.get());
  ASSERT_TRUE(m_page->HasPicture());
  EXPECT_FALSE(m_page->GetDlgItem(IDC_ALBUM_ART_NOT_AVAILABLE)->IsWindowVisible());
  const CRect frame = ArtFrame();
  const CRect art = m_page->PictureRect();
  // Twice as wide as high, as wide as the frame and centred in it.
  EXPECT_EQ(art.Width(), frame.Width());
  EXPECT_NEAR(art.Height() * 2, art.Width(), 2);
  EXPECT_EQ(art.left, frame.left);
  EXPECT_NEAR((art.top - frame.top) * 2, frame.Height() - art.Height(), 2);

  m_page->Widget()->grab();
  const QImage shown = m_page->Surface().convertToFormat(QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
  const int midX = (art.left + art.right) / 2, midY = (art.top + art.bottom) / 2;
  // The frame lies about the picture: a line left of and above it, and right of and below
  // its last column and row.
  EXPECT_EQ(shown.pixel(art.left - 1, midY), black) << "left edge";
  EXPECT_EQ(shown.pixel(midX, art.top - 1), black) << "top edge";
  EXPECT_EQ(shown.pixel(art.right, midY), black) << "right edge";
  EXPECT_EQ(shown.pixel(midX, art.bottom), black) << "bottom edge";
  for (const auto& [x, y] : {std::pair{art.left, art.top}, {midX, midY}, {art.right - 1, art.bottom - 1}, {art.left, art.bottom - 1}})
    EXPECT_EQ(shown.pixel(x, y), red) << x << "," << y << ": the picture, stretched to its rectangle";
  EXPECT_NE(shown.pixel(art.left - 2, midY), black) << "one line only";

  m_page->ShowTrackDetails(nullptr);
  EXPECT_FALSE(m_page->HasPicture());
  EXPECT_TRUE(NoArtShown());
}

TEST_F(TrackDetailsPanelTest, ArtTooLargeOrWithoutPixelsShowsNoArt) {
  std::vector<uint8_t> empty = RedGif(4, 2);
  empty[6] = empty[7] = empty[8] = empty[9] = 0;  // a 0 x 0 screen
  empty[24] = empty[25] = empty[26] = empty[27] = 0;  // and image
  const std::vector<std::string> tracks = {TrackWithArt("Huge.vqt", RedGif(4, 2), 9u << 20), TrackWithArt("Empty.vqt", empty),
                                           TrackWithArt("Fine.vqt", RedGif(2, 2))};
  Open(tracks);
  for (const std::string& track : tracks) {
    SCOPED_TRACE(track);
    const organizer::PoolRecordPtr record = m_sheet->FindPoolTrack(track);
    ASSERT_NE(record, nullptr);
    m_page->ShowTrackDetails(record.get());
    const bool fine = track == tracks[2];
    EXPECT_EQ(m_page->HasPicture(), fine);
    EXPECT_EQ(NoArtShown(), !fine);
  }
}

// The playing time follows a title shorter than 48 characters, counted as letters however many
// bytes each takes: a Greek title of 46 letters has room for it, one of 48 does not.
TEST_F(TrackDetailsPanelTest, ThePlayingTimeFollowsATitleShorterThanFortyEightLetters) {
  std::string greek46, greek48;
  for (int i = 0; i < 46; ++i) greek46 += "\xCE\xB1";  // alpha
  greek48 = greek46 + "\xCE\xB2\xCE\xB3";
  const std::string latin47(47, 'a');
  const struct {
    std::string name;
    bool timed;
  } cases[] = {{greek46, true}, {greek48, false}, {latin47, true}, {latin47 + "b", false}};
  std::vector<std::string> tracks;
  for (const auto& c : cases) tracks.push_back(Wav(c.name + ".wav"));
  Open(tracks);
  for (size_t i = 0; i < tracks.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const organizer::PoolRecordPtr record = m_sheet->FindPoolTrack(tracks[i]);
    ASSERT_NE(record, nullptr);
    m_page->ShowTrackDetails(record.get());
    const std::string shown = m_page->GetDlgItemText(IDC_TRACK_POOL_TITLE);
    EXPECT_EQ(shown.rfind(cases[i].name, 0), 0u) << shown;
    EXPECT_EQ(shown.size() > cases[i].name.size() && shown.ends_with(")"), cases[i].timed) << shown;
  }
}

}  // namespace

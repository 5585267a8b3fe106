/*
 * Drives a single-document application built on the framework through its Qt widgets: menus opened
 * and triggered, keys pressed, files and URI lists dropped, window commands, timers and a close
 * sent. FrameTest builds a TestApp with one template whose document, frame and view each chain
 * extra entries onto their base class's message map, and every handler records into the Calls
 * object that g_calls points at while a test runs. OpenPopup emits a popup's aboutToShow before
 * reading its actions, because that is when the framework lays the popup out, sends
 * WM_INITMENUPOPUP and runs the update handlers. Each test then checks the counts, ids and paths
 * that Calls holds, or the frame's state, against what the maps and resources name.
 */
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "framework/cmd_ui.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/test_answers.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "platform/qt_message_pump.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

using namespace framework;

namespace {

// What the handlers saw: runs per command id, the ids the range handler got in the order it got
// them, the paths documents were asked to open, and how many popups were initialised.
struct Calls {
  std::map<UINT, int> commands;
  std::vector<UINT> rangeIds;
  std::vector<std::string> opened;
  int initPopups = 0;
};
// Set in SetUp and cleared in TearDown; the handlers dereference it without a check, so they may
// only run while a FrameTest is alive.
Calls* g_calls = nullptr;

class TestDocument : public CDocument {
 public:
  // The map is built once, on the first call, and chained to CDocument's, so ids it does not list
  // fall through to the base's entries.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDocument::StaticMap(), {MapCommand<TestDocument>(ID_DOCUMENT_COMMAND, &TestDocument::OnDocumentCommand)});
    return &map;
  }
  // Records the path and reports success without reading anything, which lets the tests open paths
  // that are not on disk.
  bool OnOpenDocument(const std::string& path) override {
    g_calls->opened.push_back(path);
    return true;
  }
  void OnDocumentCommand() { ++g_calls->commands[ID_DOCUMENT_COMMAND]; }
};

class TestView : public CView {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CView::StaticMap(), {
        MapCommand<TestView>(ID_VIEW_COMMAND, &TestView::OnViewCommand),
        MapMessage<TestView>(platform::WM_TIMER, &TestView::OnTimer),
    });
    return &map;
  }
  void OnDraw(CDC*) override {}
  void OnViewCommand() { ++g_calls->commands[ID_VIEW_COMMAND]; }
  // Counts ticks per timer id and kills each timer at its third tick; once both ids 1 and 2 reach
  // three, the message loop is asked to quit. ticks[2] is read before timer 2 ever ticks, which
  // operator[] answers with a new zero entry.
  LRESULT OnTimer(WPARAM id, LPARAM) {
    if (++ticks[id] == 3) KillTimer(id);
    if (ticks[1] >= 3 && ticks[2] >= 3) platform::PostQuitMessage(0);
    return 0;
  }
  std::map<WPARAM, int> ticks;
};

class TestFrame : public CFrameWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CFrameWnd::StaticMap(), {
        MapCommand<TestFrame>(ID_ONE, &TestFrame::OnOne),
        MapCommand<TestFrame>(ID_CHECKED, &TestFrame::OnChecked),
        MapCommand<TestFrame>(ID_DISABLED, &TestFrame::OnDisabled),
        MapCommandRange<TestFrame>(ID_RANGE_FIRST, ID_RANGE_LAST, &TestFrame::OnRange),
        MapUpdateCommandUI<TestFrame>(ID_CHECKED, &TestFrame::OnUpdateChecked),
        MapUpdateCommandUI<TestFrame>(ID_DISABLED, &TestFrame::OnUpdateDisabled),
        MapMessage<TestFrame>(platform::WM_INITMENUPOPUP, &TestFrame::OnInitMenuPopup),
        MapMessage<TestFrame>(platform::WM_GETMINMAXINFO, &TestFrame::OnGetMinMaxInfo),
    });
    return &map;
  }
  bool PreCreateWindow(CREATESTRUCT& cs) override {
    // A 320x240 window at 40,30 gives the rect {40, 30, 360, 270} that the maximise test expects.
    cs.x = 40, cs.y = 30, cs.cx = 320, cs.cy = 240;
    return true;
  }
  void OnOne() { ++g_calls->commands[ID_ONE]; }
  void OnChecked() { ++g_calls->commands[ID_CHECKED]; }
  void OnDisabled() { ++g_calls->commands[ID_DISABLED]; }
  void OnRange(UINT id) { g_calls->rangeIds.push_back(id); }
  // Checks the item and renames it, so the File popup shows it as "Now checked" and the menu model
  // keeps that text.
  void OnUpdateChecked(CCmdUI* ui) {
    ui->SetCheck(1);
    ui->SetText("Now checked");
  }
  void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(false); }
  // WPARAM carries the popup's CMenu and the low word of LPARAM its place on the bar; place 1 is
  // the range popup, which gets an item with id ID_RANGE_FIRST + 5 at position 0 before it shows.
  LRESULT OnInitMenuPopup(WPARAM menu, LPARAM index) {
    ++g_calls->initPopups;
    // The range popup grows an item by position each time it opens, as menus built on the fly do.
    if (LOWORD(static_cast<uintptr_t>(index)) == 1) {
      auto* popup = reinterpret_cast<CMenu*>(menu);
      popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_RANGE_FIRST + 5, "Added");
    }
    return 0;
  }
  // Bounds both maximising and dragging to 360x280, at least 100x80, and keeps a maximised frame
  // at its current top-left, so a maximise of {40, 30, 360, 270} gives {40, 30, 400, 310}.
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info) {
    auto* mmi = reinterpret_cast<MINMAXINFO*>(info);
    CRect window;
    GetWindowRect(window);
    mmi->ptMaxSize = {360, 280};
    mmi->ptMaxTrackSize = {360, 280};
    mmi->ptMinTrackSize = {100, 80};
    mmi->ptMaxPosition = window.TopLeft();
    return 0;
  }
};

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("Framework Test") {}
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWinApp::StaticMap(), {MapCommand<TestApp>(ID_APP_COMMAND, &TestApp::OnAppCommand)});
    return &map;
  }
  void OnAppCommand() { ++g_calls->commands[ID_APP_COMMAND]; }
};

class FrameTest : public ::testing::Test {
 protected:
  // g_calls is set before anything that could reach a handler. LoadStdProfileSettings(4) gives the
  // recent-file list room for four entries, which the recent-file tests fill. OnFileNew makes the
  // document, frame and view through the template's factories; m_frame is null if the main window
  // is no TestFrame, which the first test asserts against.
  void SetUp() override {
    g_calls = &m_calls;
    m_app = std::make_unique<TestApp>();
    m_app->LoadStdProfileSettings(4);
    m_app->AddDocTemplate(new CSingleDocTemplate(
        IDR_TEST_FRAME, [] { return new TestDocument(); }, [] { return new TestFrame(); }, [] { return new TestView(); }));
    m_app->OnFileNew();
    m_frame = dynamic_cast<TestFrame*>(m_app->m_pMainWnd);
  }
  void TearDown() override {
    // The application is destroyed before g_calls is cleared, so any handler run while it tears
    // down still finds the record.
    m_app.reset();
    g_calls = nullptr;
  }

  // Opens popup index of the menu bar as a click would, and returns its actions by text.
  std::map<std::string, QAction*> OpenPopup(int index) {
    // invokeMethod emits aboutToShow directly, so the popup is laid out without being shown.
    // Keying the result by text keeps only the last of two actions with the same text.
    QMenu* menu = m_frame->MenuBarWidget()->actions().at(index)->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    std::map<std::string, QAction*> actions;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) actions[action->text().toStdString()] = action;
    return actions;
  }

  // Members are built in this order and destroyed in reverse: the registry sandbox and the
  // resource module exist before m_app and outlive it, so the application's profile reads and
  // writes go to the sandbox.
  testsupport::RegistrySandbox m_registry;
  Calls m_calls;
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
  std::unique_ptr<TestApp> m_app;
  TestFrame* m_frame = nullptr;
};

}  // namespace

TEST_F(FrameTest, MenuCommandsAndRangesReachTheHandlersTheirMapsName) {
  ASSERT_TRUE(m_frame);
  auto file = OpenPopup(0);
  ASSERT_TRUE(file.count("&One\tCtrl+O"));
  file.at("&One\tCtrl+O")->trigger();
  EXPECT_EQ(m_calls.commands[ID_ONE], 1);

  auto range = OpenPopup(1);
  // Three items from the resources plus the one OnInitMenuPopup inserted.
  ASSERT_EQ(range.size(), 4u);  // with the item added when it opened
  for (const char* text : {"Added", "First", "Second", "Last"}) range.at(text)->trigger();
  // The ids follow the trigger order, and OnRange receives each item's own id, including the
  // inserted ID_RANGE_FIRST + 5.
  EXPECT_EQ(m_calls.rangeIds, (std::vector<UINT>{ID_RANGE_FIRST + 5, ID_RANGE_FIRST, ID_RANGE_FIRST + 1, ID_RANGE_LAST}));

  // Commands are routed: the active view, its document, the frame, the application.
  auto routes = OpenPopup(2);
  for (const char* text : {"View", "Document", "Application"}) {
    ASSERT_TRUE(routes.count(text)) << text;
    // Enabled means the update pass found a handler for the id somewhere along the route.
    EXPECT_TRUE(routes.at(text)->isEnabled()) << text;
    routes.at(text)->trigger();
  }
  EXPECT_EQ(m_calls.commands[ID_VIEW_COMMAND], 1);
  EXPECT_EQ(m_calls.commands[ID_DOCUMENT_COMMAND], 1);
  EXPECT_EQ(m_calls.commands[ID_APP_COMMAND], 1);
  // One WM_INITMENUPOPUP per OpenPopup call, three in all.
  EXPECT_EQ(m_calls.initPopups, 3);
}

TEST_F(FrameTest, UpdateHandlersSetEnableCheckAndText) {
  auto file = OpenPopup(0);
  ASSERT_TRUE(file.count("Now checked"));
  EXPECT_TRUE(file.at("Now checked")->isChecked());
  EXPECT_TRUE(file.at("Now checked")->isEnabled());
  // An item whose id no map along the route handles is disabled.
  EXPECT_FALSE(file.at("No handler")->isEnabled());
  // The recent-file item stands for the list; empty, it is grayed.
  EXPECT_FALSE(file.at("Recent")->isEnabled());
  auto routes = OpenPopup(2);
  EXPECT_FALSE(routes.at("Disabled")->isEnabled());
  // The menu model holds what the handlers said.
  CMenu* menu = m_frame->GetMenu();
  // GetMenuState returns a set of flags; masking keeps only the one under test.
  EXPECT_EQ(menu->GetMenuState(ID_CHECKED, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(menu->GetMenuState(ID_UNHANDLED, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(menu->GetMenuString(ID_CHECKED, MF_BYCOMMAND), "Now checked");

  // Once the list has an entry, its numbered item takes the place of the grayed placeholder.
  m_app->AddToRecentFileList("/music/a.qv1");
  file = OpenPopup(0);
  ASSERT_TRUE(file.count("&1 /music/a.qv1"));
  EXPECT_TRUE(file.at("&1 /music/a.qv1")->isEnabled());
}

TEST_F(FrameTest, RecentFileListShowsEveryEntryInOrderAndOpensEach) {
  auto recentTexts = [&] {
    // Collects every item after the first separator of the File popup, marking disabled ones with
    // " (grayed)".
    QMenu* menu = m_frame->MenuBarWidget()->actions().at(0)->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    std::vector<std::string> texts;
    bool afterSeparator = false;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) afterSeparator = true;
      else if (afterSeparator) texts.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (grayed)"));
    }
    return texts;
  };
  // A name's tab would start an item's shortcut column: it shows as a blank.
  for (const char* path : {"/music/a.qv1", "/music/b&c.mp3", "/music/d.wav", "/music/e\tf.mp3"}) m_app->AddToRecentFileList(path);
  // Newest first; the tab shows as a blank and '&' is doubled, so it shows as itself and not as a
  // mnemonic.
  const std::vector<std::string> four{"&1 /music/e f.mp3", "&2 /music/d.wav", "&3 /music/b&&c.mp3", "&4 /music/a.qv1"};
  EXPECT_EQ(recentTexts(), four);
  // Showing the menu again lays the list out afresh, without doubling it.
  EXPECT_EQ(recentTexts(), four);

  QMenu* menu = m_frame->MenuBarWidget()->actions().at(0)->menu();
  // The last action is the oldest entry; opening it moves it to the top and shifts the rest down.
  menu->actions().back()->trigger();
  EXPECT_EQ(m_calls.opened, (std::vector<std::string>{"/music/a.qv1"}));
  EXPECT_EQ(recentTexts(), (std::vector<std::string>{"&1 /music/a.qv1", "&2 /music/e f.mp3", "&3 /music/d.wav", "&4 /music/b&&c.mp3"}));
  QAction* tabbed = nullptr;
  for (QAction* action : menu->actions())
    if (action->text().toStdString() == "&2 /music/e f.mp3") tabbed = action;
  ASSERT_TRUE(tabbed);
  EXPECT_TRUE(tabbed->shortcut().isEmpty());
  tabbed->trigger();
  // The document gets the stored name with its real tab, not the blank shown in the menu.
  EXPECT_EQ(m_calls.opened, (std::vector<std::string>{"/music/a.qv1", "/music/e\tf.mp3"}));
}

// Two files whose names differ only in case are two entries; opening one again moves its own.
TEST_F(FrameTest, RecentFilesInAnotherCaseAreOtherFiles) {
  m_app->AddToRecentFileList("/music/Song.mp3");
  m_app->AddToRecentFileList("/music/song.mp3");
  // The names differ only in case, so both are kept, newest first; adding "Song.mp3" again moves
  // that entry to the front instead of adding a third.
  EXPECT_EQ(m_app->RecentFiles(), (std::vector<std::string>{"/music/song.mp3", "/music/Song.mp3"}));
  m_app->AddToRecentFileList("/music/Song.mp3");
  EXPECT_EQ(m_app->RecentFiles(), (std::vector<std::string>{"/music/Song.mp3", "/music/song.mp3"}));
}

// Every opening lays a popup out afresh and every redraw of the bar makes its popups anew: the
// submenus of the last layout go, so that opening menus again and again keeps nothing.
TEST_F(FrameTest, MenusLaidOutAgainLeaveNoSubmenuBehind) {
  auto menusOfTheBar = [&] {
    // Menus that deleteLater scheduled are deleted first, so only menus still alive are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_frame->MenuBarWidget()->findChildren<QMenu*>().size();
  };
  // The bar's own menus (its overflow menu among them) and its three popups.
  const auto before = menusOfTheBar();
  ASSERT_TRUE(OpenPopup(2).count("More"));
  // Opening Routes makes the one submenu behind its "More" item.
  EXPECT_EQ(menusOfTheBar(), before + 1) << "the one inside Routes";
  for (int i = 0; i < 20; ++i) OpenPopup(2);
  EXPECT_EQ(menusOfTheBar(), before + 1);
  for (int i = 0; i < 20; ++i) m_frame->DrawMenuBar();
  // Redrawing the bar makes its popups anew without opening Routes, so the submenu goes.
  EXPECT_EQ(menusOfTheBar(), before) << "Routes is not open: nothing inside it is made";
  // The popups made last still work.
  OpenPopup(2).at("View")->trigger();
  EXPECT_EQ(m_calls.commands[ID_VIEW_COMMAND], 1);
}

TEST_F(FrameTest, AcceleratorsSendTheirCommandsUnlessDisabled) {
  QWidget* view = m_frame->GetActiveView()->Widget();
  auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(view, &event);
  };
  press(Qt::Key_O, Qt::ControlModifier);
  press(Qt::Key_O, Qt::NoModifier);  // not the accelerator: a plain key
  press(Qt::Key_R, Qt::ControlModifier);
  press(Qt::Key_F2, Qt::NoModifier);
  // Of the four presses only the two accelerators bound to enabled commands send anything; the
  // plain O sends nothing, and ID_DISABLED, disabled by its update handler, never runs.
  EXPECT_EQ(m_calls.commands[ID_ONE], 1);
  EXPECT_EQ(m_calls.rangeIds, (std::vector<UINT>{ID_RANGE_LAST}));
  EXPECT_EQ(m_calls.commands[ID_DISABLED], 0);
}

TEST_F(FrameTest, DroppedFilesOpenAsDocumentsAndTitleTheFrame) {
  // Without this the frame takes no dropped files.
  m_frame->DragAcceptFiles(true);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/music/first.qv1"), QUrl::fromLocalFile("/music/second.mp3")});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The event is delivered straight to the widget's event(), without going through the
  // application's event filters.
  static_cast<QObject*>(m_frame->Widget())->event(&drop);
  EXPECT_EQ(m_calls.opened, (std::vector<std::string>{"/music/first.qv1", "/music/second.mp3"}));
  // Each dropped file opens in turn, so the single document ends on the last, and both join the
  // recent list newest first.
  EXPECT_EQ(m_frame->GetActiveDocument()->GetPathName(), "/music/second.mp3");
  EXPECT_EQ(m_frame->GetWindowText(), "Framework Test - second.mp3");
  EXPECT_EQ(m_app->RecentFiles(), (std::vector<std::string>{"/music/second.mp3", "/music/first.qv1"}));
}

// In a UTF-8 locale a dropped file's name reaches the document with every letter, in any script.
TEST_F(FrameTest, DroppedNamesInEveryScriptKeepEveryLetter) {
  testsupport::ScopedLocale locale("C.UTF-8");
  m_frame->DragAcceptFiles(true);
  const std::vector<std::string> names = {
      "/music/001 Dvo\xC5\x99\xC3\xA1k \xC3\x87" "a va.mp3", "/music/\xC5\x81\xC3\xB3" "d\xC5\xBA.qv1",
      "/music/\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7.mp3", "/music/006 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 Summer.mp3",
      "/music/\xE6\x9D\xB1\xE4\xBA\xAC.qv1"};
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& name : names) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(name.c_str())));
  data.setUrls(urls);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(m_frame->Widget())->event(&drop);
  EXPECT_EQ(m_calls.opened, names);
  // The title is the application name followed by the last dropped file's name without its folder.
  EXPECT_EQ(m_frame->GetWindowText(), "Framework Test - \xE6\x9D\xB1\xE4\xBA\xAC.qv1");
  EXPECT_EQ(m_frame->Widget()->windowTitle(), QString::fromUtf8("Framework Test - \xE6\x9D\xB1\xE4\xBA\xAC.qv1"));
}

// Files as a file manager offers them, a URI list of escaped bytes. A file of this machine is
// opened by the bytes of its name, also when the URI names the machine "localhost". A name the
// code page cannot hold is named in a box and not opened: its letters read through the code page
// would name another file. Another machine's file and a remote place are no files to open, and a
// drop of only those is not taken. The drop is a copy whatever the source proposed: a source told
// of a move deletes what it offered.
TEST_F(FrameTest, DroppedUrisOpenTheLocalFilesTheyNameByTheirBytes) {
  testsupport::TempFolder folder;
  const std::string answers = folder.Path() + "answers";
  // An empty answers script: each box the drop shows is answered by TestAnswers and logged to
  // stderr as "answer box:…", which the loop checks for.
  std::ofstream{answers};
  setenv("TAVORO_TEST_ANSWERS", answers.c_str(), 1);
  m_frame->DragAcceptFiles(true);
  const struct {
    const char* name;
    const char* locale;
    const char* uris;
    std::vector<std::string> opened;
    bool namedInABox;
  } cases[] = {
      {"escaped UTF-8", "C.UTF-8", "file:///music/caf%C3%A9%20%E6%97%A5.mp3\r\n", {"/music/caf\xC3\xA9 \xE6\x97\xA5.mp3"}, false},
      {"this machine by name", "C.UTF-8", "file://localhost/music/first.mp3\r\n", {"/music/first.mp3"}, false},
      {"bytes that are not UTF-8", "C.UTF-8", "file:///music/caf%E9.mp3\r\nfile:///music/second.mp3\r\n", {"/music/second.mp3"}, true},
      {"a letter the legacy page holds", "en_US", "file:///music/caf%C3%A9.mp3\r\n", {"/music/caf\xE9.mp3"}, false},
      {"letters the legacy page lacks", "en_US", "file:///music/%E6%97%A5.mp3\r\n", {}, true},
      {"remote places", "C.UTF-8", "sftp://host/music/a.mp3\r\nfile://otherhost/music/b.mp3\r\nsmb://host/c.mp3\r\n", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedLocale locale(c.locale);
    TestAnswers::Reset();
    m_calls.opened.clear();
    QMimeData data;
    data.setData("text/uri-list", QByteArray(c.uris));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    // The source proposes copy or move and prefers move; ignore() clears the accepted flag so that
    // afterwards it reflects only the frame's decision.
    enter.setDropAction(Qt::MoveAction);
    enter.ignore();
    static_cast<QObject*>(m_frame->Widget())->event(&enter);
    // A drop is taken when a file opens or a name is told in a box; a list of only remote places
    // is refused at entry.
    EXPECT_EQ(enter.isAccepted(), !c.opened.empty() || c.namedInABox);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    testing::internal::CaptureStderr();
    static_cast<QObject*>(m_frame->Widget())->event(&drop);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_calls.opened, c.opened);
    EXPECT_EQ(told.find("answer box:") != std::string::npos, c.namedInABox) << told;
    // Only a taken drop has its action rewritten, and it becomes a copy even though the source
    // preferred a move.
    if (enter.isAccepted()) {
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
  }
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}

TEST_F(FrameTest, MaximiseIsTheFramesOwnStateBoundedByItsSizeLimits) {
  CRect normal;
  m_frame->GetWindowRect(normal);
  EXPECT_EQ(normal, (CRect{40, 30, 360, 270}));
  m_frame->SendMessage(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
  EXPECT_TRUE(m_frame->IsZoomed());
  CRect zoomed;
  m_frame->GetWindowRect(zoomed);
  // Grown to the 360x280 cap from the same top-left.
  EXPECT_EQ(zoomed, (CRect{40, 30, 400, 310}));
  // The view follows the client area.
  CRect client, view;
  m_frame->GetClientRect(client);
  m_frame->GetActiveView()->GetClientRect(view);
  EXPECT_EQ(view.Width(), client.Width());
  EXPECT_EQ(view.Height(), client.Height());
  WINDOWPLACEMENT placement;
  ASSERT_TRUE(m_frame->GetWindowPlacement(placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // While maximised, the placement keeps the normal rect that a restore returns to.
  EXPECT_EQ(placement.rcNormalPosition, normal);
  m_frame->SendMessage(platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
  EXPECT_FALSE(m_frame->IsZoomed());
  CRect restored;
  m_frame->GetWindowRect(restored);
  EXPECT_EQ(restored, normal);
  // A maximise asked of the window system becomes the frame's own.
  m_frame->Widget()->setWindowState(Qt::WindowMaximized);
  // The state change reaches the frame only once waiting messages are handled.
  platform::PumpWaitingMessages();
  EXPECT_TRUE(m_frame->IsZoomed());
  // The frame takes the maximise over as its own zoom and clears the widget's maximised state, so
  // the size stays within the frame's limits.
  EXPECT_FALSE(m_frame->Widget()->windowState() & Qt::WindowMaximized);
  m_frame->GetWindowRect(zoomed);
  EXPECT_EQ(zoomed, (CRect{40, 30, 400, 310}));
  m_frame->SendMessage(platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
  // A placement moves the frame and restores its state.
  placement.rcNormalPosition = CRect{50, 60, 250, 200};
  placement.showCmd = SW_SHOWNORMAL;
  // SW_SHOWNORMAL with a new normal rect moves and sizes the frame to that rect.
  ASSERT_TRUE(m_frame->SetWindowPlacement(placement));
  m_frame->GetWindowRect(restored);
  EXPECT_EQ(restored, placement.rcNormalPosition);
}

TEST_F(FrameTest, TimersReachTheirWindowPerId) {
  auto* view = static_cast<TestView*>(m_frame->GetActiveView());
  view->SetTimer(1, 5);
  view->SetTimer(2, 8);
  // Returns once OnTimer posts the quit, after three ticks of each timer.
  platform::RunMessageLoop();
  EXPECT_EQ(view->ticks[1], 3);
  EXPECT_EQ(view->ticks[2], 3);
}

TEST_F(FrameTest, ClosingTheMainFrameEndsTheMessageLoop) {
  m_frame->PostMessage(platform::WM_CLOSE);
  // Closing the main frame destroys it and ends the loop with exit code 0; both the application
  // and the template then hold no frame.
  EXPECT_EQ(platform::RunMessageLoop(), 0);
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
  EXPECT_EQ(m_app->GetDocTemplate()->GetFrame(), nullptr);
}

// The Music Organizer window headless: where it opens (a kept placement of ten numbers, else
// beside the player or flush inside the screen's right edge), what closing and the page
// commands do to it, the requests to play it sends the main window, the busy count that page
// threads change from their own threads, and windows opened and closed while a page thread fills
// and the pool loses tracks.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <thread>

#include "framework/screen_depth.h"
#include "framework/screen_placement.h"
#include "framework/tab_ctrl.h"
#include "framework/win_app.h"
#include "media/text_field.h"
#include "organizer/organizer_messages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/event.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

using namespace framework;

namespace {

std::vector<int> Corners(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Whether the window becomes the active one within a bounded number of message rounds.
bool BecomesActive(const CWnd& window) {
  constexpr int kRounds = 2000;
  for (int round = 0; round < kRounds; ++round) {
    platform::PumpWaitingMessages();
    if (QApplication::activeWindow() == window.Widget()->window()) return true;
    platform::WaitMessage(1);
  }
  return false;
}

// The player's main window: it keeps what the organizer asks it to play.
class RecordingPlayer : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<RecordingPlayer>(organizer::WM_PLAY_TRACK_LIST, &RecordingPlayer::OnPlayList),
        MapMessage<RecordingPlayer>(organizer::WM_PLAY_TRACK_RECORD, &RecordingPlayer::OnPlayRecord)});
    return &map;
  }
  LRESULT OnPlayList(WPARAM kind, LPARAM name) {
    lists.push_back(std::to_string(kind) + ":" + reinterpret_cast<const char*>(name));
    return 0;
  }
  LRESULT OnPlayRecord(WPARAM, LPARAM record) {
    records.push_back(reinterpret_cast<const media::songlist_entry*>(record));
    return 0;
  }
  std::vector<std::string> lists;
  std::vector<const media::songlist_entry*> records;
};

// An organizer that keeps the busy states the window applied, and on which thread.
class WatchedOrganizer : public COrganizerSheet {
 public:
  using COrganizerSheet::COrganizerSheet;
  void ApplyBusyState(bool idle) override {
    applied.push_back(idle);
    onOtherThread |= std::this_thread::get_id() != m_owner;
  }
  std::vector<bool> applied;
  bool onOtherThread = false;

 private:
  std::thread::id m_owner = std::this_thread::get_id();
};

class OrganizerSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app.SetRegistryKey("Tavoro Audio");
    std::filesystem::create_directories(SongLists());
    ASSERT_TRUE(m_player.Create("Tavoro Player", 0, CRect{100, 80, 400, 280}, nullptr, 0));
    m_app.m_pMainWnd = &m_player;
  }
  void TearDown() override { m_app.m_pMainWnd = nullptr; }
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  static CRect Rect(const CWnd& window) {
    CRect r;
    window.GetWindowRect(r);
    return r;
  }
  static int ShownPage(const COrganizerSheet& sheet) { return CTabCtrl(sheet.GetTabControl()).GetCurSel(); }

  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  CWinApp m_app{"Tavoro MusicPlayer"};
  RecordingPlayer m_player;
};

// On the player's screen: a first one at the origin, or a second one to its right, whose own right
// edge is the one kept clear of.
TEST(OrganizerPlacement, BesideThePlayerUnlessTheScreenIsTooNarrowThenTwoPixelsInsideItsRightAndBottomEdges) {
  const CRect first{0, 0, 1280, 1024}, second{1280, 0, 2560, 1024};
  const struct {
    const char* name;
    CRect desktop;
    CRect player;
    CSize size;
    std::vector<int> expected;
  } cases[] = {
      {"room beside", first, {200, 100, 500, 300}, {400, 320}, {500, 100, 900, 420}},
      {"exactly fits", first, {480, 50, 880, 250}, {400, 320}, {880, 50, 1280, 370}},
      {"one pixel short", first, {481, 50, 881, 250}, {400, 320}, {878, 50, 1278, 370}},
      {"player at the right edge", first, {980, 60, 1280, 260}, {400, 320}, {878, 60, 1278, 380}},
      {"player partly off screen", first, {1100, 700, 1400, 900}, {300, 200}, {978, 700, 1278, 900}},
      // A player near the screen's bottom: the organizer rises until its bottom is on screen.
      {"player near the bottom", first, {200, 800, 500, 1000}, {400, 320}, {500, 702, 900, 1022}},
      {"player below the bottom", first, {200, 1100, 500, 1300}, {400, 320}, {500, 702, 900, 1022}},
      {"organizer taller than the screen", first, {200, 100, 500, 300}, {400, 1100}, {500, 0, 900, 1100}},
      {"room beside on the second screen", second, {1400, 100, 1700, 300}, {400, 320}, {1700, 100, 2100, 420}},
      {"at the second screen's right edge", second, {2260, 60, 2560, 260}, {400, 320}, {2158, 60, 2558, 380}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Corners(PlaceBesidePlayer(c.player, c.desktop, c.size)), c.expected);
  }
  // The player's screen is the one it overlaps most; the first, for a player on none.
  const CRect screens[] = {first, second};
  EXPECT_EQ(Corners(framework::AreaOverlappedMost(CRect{1400, 100, 1700, 300}, screens, 2)), Corners(second));
  EXPECT_EQ(Corners(framework::AreaOverlappedMost(CRect{1200, 100, 1500, 300}, screens, 2)), Corners(second));
  EXPECT_EQ(Corners(framework::AreaOverlappedMost(CRect{5000, 5000, 5100, 5100}, screens, 2)), Corners(first));
}

TEST(OrganizerTrackListName, QslIsAppendedUnlessTheNameHoldsItCaseSensitively) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Party", "Party.qsl"},
      {"Party.qsl", "Party.qsl"},
      {"Party.QSL", "Party.QSL.qsl"},
      {"my.qsl.old", "my.qsl.old"},
      {"", ".qsl"},
      {std::string(300, 'a'), std::string(255, 'a') + ".qsl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrackListFileName(c.name), c.expected);
  }
}

TEST_F(OrganizerSheetTest, ATenNumberPlacementIsRestoredAnythingElsePlacesItBesideThePlayer) {
  // The headless screen is narrow: a player whose right edge is near the screen's left leaves
  // room beside it.
  const CRect screen = ScreenRect();
  const CRect roomBeside{screen.left - 290, 80, screen.left + 10, 280};
  const struct {
    const char* name;
    const char* stored;
    CRect player;
    bool atScreenEdge;  // else beside the player
  } cases[] = {
      {"saved placement", "0,1,0,0,0,0,40,50,640,500", roomBeside, false},
      {"none", nullptr, roomBeside, false},
      {"nine numbers", "0,1,0,0,0,0,40,50,640", roomBeside, false},
      {"none, player at the right edge", nullptr, {screen.right - 300, 30, screen.right, 230}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) m_app.WriteProfileString("Settings", kOrganizerPlacementValue, c.stored);
    else m_app.WriteProfileString("Settings", kOrganizerPlacementValue, "");
    m_player.MoveWindow(c.player);
    COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
    ASSERT_TRUE(sheet.ShowPage(0, &m_player));
    const CRect placed = Rect(sheet);
    if (c.stored && std::string(c.name) == "saved placement") {
      EXPECT_EQ(Corners(placed), (std::vector<int>{40, 50, 640, 500}));
    } else {
      const int left = c.atScreenEdge ? screen.right - placed.Width() - 2 : c.player.right;
      EXPECT_EQ(placed.left, left);
      EXPECT_EQ(placed.top, c.player.top);
    }
    // The window's size is what the sheet made, whatever was kept.
    EXPECT_GT(placed.Width(), 0);
    sheet.DestroyWindow();
  }
}

TEST_F(OrganizerSheetTest, ClosingHidesAndEachPageCommandShowsTheSameWindowOnItsPage) {
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);  // no window until a page is asked for
  ASSERT_TRUE(sheet.ShowPage(1, &m_player));
  const platform::HWND window = sheet.GetSafeHwnd();
  EXPECT_EQ(sheet.GetWindowText(), "Music Organizer");
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(ShownPage(sheet), 1);
  EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);
  for (int page : {2, 0, 1, 1}) {
    SCOPED_TRACE(page);
    sheet.SendMessage(platform::WM_CLOSE);
    EXPECT_FALSE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetSafeHwnd(), window);
    ASSERT_TRUE(sheet.ShowPage(page, &m_player));
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetSafeHwnd(), window);
    EXPECT_EQ(sheet.GetActiveIndex(), page);
    EXPECT_EQ(ShownPage(sheet), page);
    EXPECT_EQ(sheet.GetPage(page)->GetCaption(), (std::vector<std::string>{"Track Pool", "Track Lists", "Record Tracks"}[page]));
  }
  // Escape ends the window, not the object; its placement is kept, and the next command makes
  // the window again where it was.
  sheet.MoveWindow(CRect{20, 30, 20 + Rect(sheet).Width(), 30 + Rect(sheet).Height()});
  sheet.SendMessage(platform::WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
  EXPECT_EQ(m_app.GetProfileString("Settings", "Music Organizer Window").substr(0, 16), "0,1,0,0,0,0,20,3");
  ASSERT_TRUE(sheet.ShowPage(2, &m_player));
  EXPECT_EQ(Rect(sheet).left, 20);
  EXPECT_EQ(Rect(sheet).top, 30);
  EXPECT_EQ(ShownPage(sheet), 2);
}

// A window left where no screen is any more (a monitor unplugged, a smaller mode) comes back onto
// the screen when a page is asked for again.
TEST_F(OrganizerSheetTest, APageCommandBringsAWindowLeftOffTheScreensBack) {
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  const CRect screen = framework::ScreenAreaOf(Rect(sheet));
  const int width = Rect(sheet).Width(), height = Rect(sheet).Height();
  sheet.MoveWindow(CRect{screen.right + 500, screen.bottom + 400, screen.right + 500 + width, screen.bottom + 400 + height});
  ASSERT_TRUE(sheet.ShowPage(1, &m_player));
  const CRect placed = Rect(sheet);
  EXPECT_GE(placed.left, screen.left);
  EXPECT_GE(placed.top, screen.top);
  EXPECT_LE(placed.right, screen.right);
  EXPECT_LE(placed.bottom, screen.bottom);
  sheet.DestroyWindow();
}

// A page asked for from the player's menu while the organizer stands behind the player brings
// the organizer forward with the keyboard.
TEST_F(OrganizerSheetTest, EachPageCommandMakesTheOrganizerTheActiveWindowOverThePlayer) {
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  m_player.ShowWindow(SW_SHOW);
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  for (int page : {1, 2, 0}) {
    SCOPED_TRACE(page);
    m_player.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(m_player));
    ASSERT_TRUE(sheet.ShowPage(page, &m_player));
    EXPECT_TRUE(BecomesActive(sheet));
  }
  sheet.DestroyWindow();
}

TEST_F(OrganizerSheetTest, PlayRequestsReachTheMainWindowAndNothingIsSentWithoutOne) {
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  for (const char* name : {"Party", "Party.qsl", "Party.QSL"}) EXPECT_EQ(sheet.PlayTrackList(name), 1);
  EXPECT_EQ(sheet.PlayTrackList(nullptr), 1);
  EXPECT_EQ(m_player.lists, (std::vector<std::string>{"0:Party.qsl", "0:Party.qsl", "0:Party.QSL.qsl"}));
  media::songlist_entry entry{};
  media::SetFieldText(entry.path, "/music/a.wav");
  EXPECT_EQ(sheet.PlayTrackRecord(&entry), 1);
  EXPECT_EQ(sheet.PlayTrackRecord(nullptr), 1);
  ASSERT_EQ(m_player.records.size(), 1u);
  EXPECT_EQ(m_player.records[0], &entry);

  m_app.m_pMainWnd = nullptr;
  EXPECT_EQ(sheet.PlayTrackList("Party"), 1);
  EXPECT_EQ(sheet.PlayTrackRecord(&entry), 1);
  EXPECT_EQ(m_player.lists.size(), 3u);
  EXPECT_EQ(m_player.records.size(), 1u);
}

TEST_F(OrganizerSheetTest, BusyCountNeverDropsBelowZeroAndItsStatesAreAppliedOnTheWindowsThread) {
  WatchedOrganizer sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  // Without a window the count still moves; the state is applied when the window is made.
  sheet.EndBusy();
  EXPECT_EQ(sheet.GetBusyCount(), 0);
  sheet.BeginBusy();
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  ASSERT_EQ(sheet.applied, std::vector<bool>{false});

  // Two page threads begin at once and end one after the other: idle only after both.
  std::latch ready(2);
  std::vector<std::thread> pages;
  for (int i = 0; i < 2; ++i) pages.emplace_back([&] {
    ready.arrive_and_wait();
    sheet.BeginBusy();
  });
  for (std::thread& page : pages) page.join();
  EXPECT_EQ(sheet.GetBusyCount(), 3);
  std::thread([&] { sheet.EndBusy(); }).join();
  std::thread([&] { sheet.EndBusy(); }).join();
  platform::PumpWaitingMessages();
  EXPECT_EQ(sheet.GetBusyCount(), 1);
  for (bool idle : sheet.applied) EXPECT_FALSE(idle);
  std::thread([&] {
    sheet.EndBusy();
    sheet.EndBusy();  // one more than began: the count stays at 0
  }).join();
  platform::PumpWaitingMessages();
  EXPECT_EQ(sheet.GetBusyCount(), 0);
  ASSERT_FALSE(sheet.applied.empty());
  EXPECT_TRUE(sheet.applied.back());
  EXPECT_FALSE(sheet.onOtherThread);
}

// A page window stand-in that keeps the active page each list change it was posted names.
class ListChangeWatcher final : public CWnd {
 public:
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == organizer::WM_ORGANIZER_LIST_CHANGED) activePages.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(hwnd, message, wParam, lParam);
  }
  std::vector<int> activePages;
};

// A walk or a fill on a worker changes a list while the user turns to another page: the message
// names the page the window's thread made active. The worker's word that it may go on is a
// relaxed store, no synchronisation: the active page must be readable from any thread, or the
// worker's read races the window thread's change of it.
TEST_F(OrganizerSheetTest, AListChangedOnAWorkerNamesThePageTheWindowMadeActive) {
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  ListChangeWatcher pageWindow;
  ASSERT_TRUE(pageWindow.Create("page", 0, CRect{0, 0, 20, 20}, nullptr, 0));
  sheet.SetPageWindows(pageWindow.GetSafeHwnd(), nullptr, nullptr);
  std::atomic<bool> turned{false};
  std::thread walk([&] {
    while (!turned.load(std::memory_order_relaxed)) std::this_thread::yield();
    sheet.NotifyListChanged(nullptr);
  });
  ASSERT_TRUE(sheet.SetActivePage(kRecordTracksPage));
  turned.store(true, std::memory_order_relaxed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pageWindow.activePages.empty() && std::chrono::steady_clock::now() < deadline) {
    platform::WaitMessage(100);
    platform::PumpWaitingMessages();
  }
  walk.join();
  EXPECT_EQ(pageWindow.activePages, std::vector<int>{kRecordTracksPage});
  sheet.SetPageWindows(nullptr, nullptr, nullptr);
  pageWindow.DestroyWindow();
}

// A page thread that a stop left running past its bound ends its busy spell after the window
// went: it posts to no window, and the window made again shows the count as it stands. The
// thread goes on after a relaxed store only, so the window's handle, which its own thread
// cleared, must not be what the thread reads.
TEST_F(OrganizerSheetTest, APageThreadThatOutlivesTheWindowEndsItsBusySpellWithoutIt) {
  WatchedOrganizer sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  std::atomic<bool> gone{false};
  platform::Event ended(true, false);
  std::thread late([&] {
    while (!gone.load(std::memory_order_relaxed)) std::this_thread::yield();
    sheet.BeginBusy();
    sheet.EndBusy();
    ended.Set();
  });
  ASSERT_TRUE(sheet.DestroyWindow());
  gone.store(true, std::memory_order_relaxed);
  ASSERT_EQ(ended.Wait(10000), platform::WaitResult::Signaled);
  late.join();
  platform::PumpWaitingMessages();
  EXPECT_EQ(sheet.GetBusyCount(), 0);
  sheet.applied.clear();
  ASSERT_TRUE(sheet.ShowPage(0, &m_player));
  EXPECT_EQ(sheet.applied, std::vector<bool>{true});
  EXPECT_FALSE(sheet.onOtherThread);
}

// A page thread stand-in fills its page from the pool's snapshot, posting rows to the page and
// checking its running flag per entry, while the user-interface thread removes tracks (the
// removal is sent to the page) and opens and closes the window a hundred times.
TEST_F(OrganizerSheetTest, WindowsComeAndGoWhileAPageFillsAndThePoolLosesTracks) {
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav";
  std::vector<std::string> tracks;
  for (int i = 0; i < 6; ++i) {
    tracks.push_back(m_folder.Path() + "Music/t" + std::to_string(i) + ".wav");
    std::filesystem::create_directories(m_folder.Path() + "Music");
    std::filesystem::copy_file(wav, tracks.back(), std::filesystem::copy_options::overwrite_existing);
  }
  COrganizerSheet sheet(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  sheet.StartScanThread();
  for (int cycle = 0; cycle < 100; ++cycle) {
    ASSERT_TRUE(sheet.ShowPage(cycle % 3, &m_player));
    CPropertyPage* page = sheet.GetActivePage();
    sheet.SetPageWindows(page->GetSafeHwnd(), nullptr, nullptr);
    std::atomic<bool> running{true};
    platform::Event done(true, false);
    std::thread fill([&, pageWindow = page->GetSafeHwnd()] {
      sheet.BeginBusy();
      for (const organizer::PoolRecordPtr& record : sheet.SnapshotPool()) {
        if (!running.load()) break;
        const std::string path = record->entry.path;
        if (sheet.FindPoolTrackBySerial(record->serial)) platform::PostMessage(pageWindow, platform::WM_APP + 0x50, 0, static_cast<LPARAM>(path.size()));
      }
      sheet.EndBusy();
      done.Set();
    });
    const std::string& track = tracks[static_cast<size_t>(cycle) % tracks.size()];
    sheet.AddTrackFile(track);
    if (cycle % 2 == 1)
      if (organizer::PoolRecordPtr record = sheet.FindPoolTrack(track)) sheet.RemovePoolTrack(record);
    // Stopping: the flag goes down, and the window's thread goes on delivering until the page
    // thread says it ended.
    running.store(false);
    while (done.Wait(0) != platform::WaitResult::Signaled) {
      platform::WaitMessage(1000);
      platform::PumpWaitingMessages();
    }
    fill.join();
    sheet.SetPageWindows(nullptr, nullptr, nullptr);
    if (cycle % 2 == 0) sheet.SendMessage(platform::WM_CLOSE);
    else sheet.DestroyWindow();
    platform::PumpWaitingMessages();
  }
  EXPECT_EQ(sheet.GetBusyCount(), 0);
}

}  // namespace

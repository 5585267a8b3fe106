// Page threads reading the catalogue while the user-interface thread changes it, and additions
// that race the first load. Run under ThreadSanitizer with the threaded suites.
#include <atomic>
#include <latch>
#include <thread>

#include "catalogue_fixture.h"
#include "platform/event.h"

namespace {

using catalogue_test::Entry;
using catalogue_test::TestCatalogue;

// Each test gets a fresh temporary folder and registry sandbox, so catalogue files and settings
// never carry over from one test to the next.
class CatalogueThreads : public ::testing::Test {
 protected:
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  // Copies the fixture WAV into the Music subfolder under the given name and returns what Copy
  // returns, which the tests then use as the track's path.
  std::string Wav(const std::string& name) { return catalogue_test::Copy(catalogue_test::FixtureWav(), m_folder.Path() + "Music/" + name); }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

TEST_F(CatalogueThreads, ReadersSeeWholeStatesBesideAWriter) {
  std::vector<std::string> tracks;
  for (int i = 0; i < 8; ++i) tracks.push_back(Wav("t" + std::to_string(i) + ".wav"));
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  ASSERT_EQ(catalogue.LoadTrackListFile("Shared", &list), 1);
  catalogue.SelectListAsCurrent(list);

  std::atomic<bool> done{false};
  std::atomic<int> snapshots{0};
  // The count of four is the three readers plus this thread, so the writer starts changing the
  // catalogue only once every reader is inside its loop.
  std::latch started(4);
  auto reader = [&] {
    started.arrive_and_wait();
    while (!done.load()) {
      for (const organizer::PoolRecordPtr& record : catalogue.SnapshotPool()) {
        const std::string path(record->entry.path);
        ASSERT_FALSE(path.empty());
        // Readers write into a shared record as well as read it; the state field is atomic, so
        // this probe store must not race the writer's own changes.
        if (record->state.load() == -1) record->state.store(14);  // a page's probe result
        catalogue.FindPoolTrack(path);
        catalogue.FindPoolTrackBySerial(record->serial);
      }
      for (const organizer::TrackListPtr& member : catalogue.SnapshotTrackLists()) {
        const auto copy = catalogue.CopyTrackList(member);
        int64_t total = 0;
        for (int i = 0; i < copy->GetCount(); ++i) total += copy->EntryDuration(i);
        // A copy taken while the writer renames the list must still be whole: the sum of its entry
        // durations has to equal its stored total time.
        ASSERT_EQ(total, copy->GetTotalTime());
      }
      catalogue.GetCurrentListName();
      catalogue.IsTrackListCurrent();
      snapshots.fetch_add(1);
    }
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) readers.emplace_back(reader);
  started.arrive_and_wait();
  // Each round adds all eight tracks and then removes them, so the pool ends empty; the rename
  // alternates between "Renamed" (even rounds) and "Shared" (odd rounds), so round 5 leaves the
  // list named "Shared".
  for (int round = 0; round < 6; ++round) {
    for (const std::string& path : tracks) catalogue.AddTrackFile(path);
    for (const std::string& path : tracks) {
      if (auto record = catalogue.FindPoolTrack(path)) catalogue.RemovePoolTrack(record);
    }
    ASSERT_TRUE(catalogue.RenameTrackListFile(list, round % 2 ? "Shared" : "Renamed"));
  }
  done.store(true);
  for (std::thread& thread : readers) thread.join();
  // This only proves that readers finished at least one pass, not that they overlapped every
  // round.
  EXPECT_GT(snapshots.load(), 0);
  EXPECT_TRUE(catalogue.SnapshotPool().empty());
}

TEST_F(CatalogueThreads, AdditionsRacingTheFirstLoadAreNeverLost) {
  std::vector<media::songlist_entry> stored;
  // 400 stored entries make the first load long enough for the additions below to land while it is
  // still running.
  for (int i = 0; i < 400; ++i) stored.push_back(Entry(m_folder.Path() + "Offline/" + std::to_string(i) + ".wav"));
  std::filesystem::create_directories(SongLists());
  catalogue_test::WriteList(SongLists() + "MASTER.QSI", stored);
  const std::string listFile = SongLists() + "Early.qsl";
  catalogue_test::WriteList(listFile, {}, "Early");
  std::vector<std::string> added;
  for (int i = 0; i < 16; ++i) added.push_back(Wav("new" + std::to_string(i) + ".wav"));

  TestCatalogue catalogue(SongLists());
  // The latch releases the loading thread and this thread together, so the additions race the load
  // from its start.
  std::latch started(2);
  std::thread firstRun([&] {
    started.arrive_and_wait();
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
  });
  started.arrive_and_wait();
  for (const std::string& path : added) catalogue.AddTrackFile(path);
  catalogue.AddTrackListFile(listFile, false);
  firstRun.join();

  for (const std::string& path : added) EXPECT_TRUE(catalogue.FindPoolTrack(path)) << path;
  // The pool must hold 400 loaded entries plus 16 added ones, 416 in all, whichever side finished
  // first.
  EXPECT_EQ(catalogue.SnapshotPool().size(), stored.size() + added.size());
  EXPECT_TRUE(catalogue.FindTrackList(listFile, nullptr));
  // The pool file on disk must also list all 416 paths, so the load's own write cannot overwrite
  // the additions.
  EXPECT_EQ(catalogue_test::ListPaths(SongLists() + "MASTER.QSI").size(), stored.size() + added.size());
}

// A page on this thread that, when a removal reaches it, has another thread make a change (which
// needs the change lock) and waits for that change within a bound: the removal must have let go
// of the change lock before it sent, or the two would wait for each other.
class ChangingPage final : public platform::WindowProcedure {
 public:
  ChangingPage(TestCatalogue& catalogue, std::string track)
      : m_catalogue(catalogue), m_track(std::move(track)), m_hwnd(platform::CreateMessageWindow(this, false)) {}
  // Joins the changer before the window goes away, because that thread still uses the catalogue
  // reference and the event.
  ~ChangingPage() {
    if (m_changer.joinable()) m_changer.join();
    platform::DestroyWindow(m_hwnd);
  }
  platform::HWND Handle() const { return m_hwnd; }
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM, platform::LPARAM) override {
    if (message != organizer::WM_ORGANIZER_TRACK_REMOVED) return 0;
    m_changer = std::thread([this] {
      m_catalogue.AddTrackFile(m_track);
      m_changed.Set();
    });
    // Should the removal still hold the lock, the change ends once the send returned.
    changeWhileSent = m_changed.Wait(10000) == platform::WaitResult::Signaled;
    return 1;
  }
  bool changeWhileSent = false;

 private:
  TestCatalogue& m_catalogue;
  std::string m_track;
  platform::HWND m_hwnd;
  platform::Event m_changed{true, false};
  std::thread m_changer;
};

TEST_F(CatalogueThreads, ARemovalSendsToThePagesOnlyOnceItHasLetGoOfTheChangeLock) {
  const std::string removed = Wav("removed.wav");
  const std::string added = Wav("added.wav");
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  ASSERT_TRUE(catalogue.AddTrackFile(removed));
  ChangingPage page(catalogue, added);
  // Registers the page's window, so the removal sends its message to a window owned by this
  // thread.
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);

  platform::Event finished(true, false);
  std::thread remover([&] {
    catalogue.RemovePoolTrack(catalogue.FindPoolTrack(removed));
    finished.Set();
  });
  // The removal's send can be delivered only while this thread pumps messages, so the loop
  // dispatches them until the remover signals that it has finished.
  while (finished.Wait(0) != platform::WaitResult::Signaled) {
    platform::WaitMessage(1000);
    platform::MSG message;
    while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
  }
  remover.join();
  EXPECT_TRUE(page.changeWhileSent);
  // Clears the page windows before the page is destroyed at the end of scope, so the catalogue is
  // not left holding its handle.
  catalogue.SetPageWindows(nullptr, nullptr, nullptr);
  EXPECT_FALSE(catalogue.FindPoolTrack(removed));
  EXPECT_TRUE(catalogue.FindPoolTrack(added));
}

}  // namespace

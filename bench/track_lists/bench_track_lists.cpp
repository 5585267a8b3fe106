// What a user waits for on the organizer's Track Lists page with 200 track lists of 50 tracks
// each (10,000 tracks in the pool, WAV files on tmpfs), in one run:
// - the page's fill of its tree: its tree thread's work (every list read with its tracks, their
//   files looked at, titles and icons) on a thread beside the window's, which inserts the items,
//   until the page has chosen the first list; beside a plain QTreeWidget shown in a window and
//   filled with the same 200 x 50 items and an icon each. The two alternate, medians of 5 rounds.
//   Goal: the page <= 2 x the plain widget. The page's opening fill (the tree while its list
//   view loads the 10,000 tracks of the pool) is printed too.
// - one track removed from the pool while the page shows: the catalogue's removal and the
//   page's synchronous rebuild of its tree and list view. The track is in no list, so the
//   rebuild asks nothing. Goal: <= 500 ms.
// - importing a 10,000-line M3U into a track list (import_rounds.h). Goal: <= 1 s.
// The waits follow the window's messages: each looks again after every message dispatched.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/track_list_import/import_rounds.h"
#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_lists_page.h"
#include "organizer/track_title.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/qt_message_pump.h"
#include "resources/player_resources.h"

namespace {

constexpr int kLists = 200;
constexpr int kTracksPerList = 50;
constexpr int kRounds = 5;
constexpr const char* kWavFixture = "/wav/sine_u8_mono_8000.wav";
constexpr int64_t kWakeCheckMs = 50;
constexpr double kWaitBoundMs = 120000;

std::string Root() {
  struct stat info;
  const std::string base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  return base + "/tavoro_bench_lists_" + std::to_string(getuid()) + "/";
}

std::string TrackPath(int i) { return Root() + "tracks/d" + std::to_string(i / 500) + "/Song " + std::to_string(i) + ".wav"; }

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Dispatches the window's messages until done() holds, looking again after each message (or
// after kWakeCheckMs without one: a worker's end sends none); false after kWaitBoundMs.
bool PumpUntil(const std::function<bool()>& done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (Ms(start) > kWaitBoundMs) return false;
    platform::WaitAndPumpMessages(kWakeCheckMs);
  }
  return true;
}

// The lists take every track but track 0, which the removal takes from the pool (the first
// list's first track is also the last list's last one).
int ListTrack(int list, int position) { return 1 + (list * kTracksPerList + position) % (kLists * kTracksPerList - 1); }

// The tracks' files and a catalogue of them with the lists, as an earlier run left it.
void MakeFixture() {
  std::filesystem::remove_all(Root());
  const std::string wav = std::string(TAVORO_TEST_DATA) + kWavFixture;
  for (int i = 0; i < kLists * kTracksPerList; ++i) {
    std::filesystem::create_directories(std::filesystem::path(TrackPath(i)).parent_path());
    std::filesystem::copy_file(wav, TrackPath(i));
  }
  organizer::COrganizerCatalogue catalogue(Root() + "SongList/");
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  catalogue.BeginPoolBatch();
  for (int i = 0; i < kLists * kTracksPerList; ++i) catalogue.AddTrackFile(TrackPath(i));
  catalogue.EndPoolBatch();
  for (int l = 0; l < kLists; ++l) {
    organizer::TrackListPtr list;
    catalogue.LoadTrackListFile("List " + std::to_string(l), &list);
    for (int t = 0; t < kTracksPerList; ++t) list->InsertPath(t, TrackPath(ListTrack(l, t)));
    list->SaveFile();
  }
}

// The plain widget's fill: the same texts and an icon per item, shown and painted.
double PlainTreeFill(QTreeWidget& plain, const std::vector<std::string>& titles) {
  static const QIcon icon = [] {
    QPixmap pixels(16, 16);
    pixels.fill(Qt::darkBlue);
    return QIcon(pixels);
  }();
  const auto start = std::chrono::steady_clock::now();
  plain.clear();
  for (int l = 0; l < kLists; ++l) {
    auto* list = new QTreeWidgetItem(&plain, QStringList(QString::fromStdString("List " + std::to_string(l))));
    list->setIcon(0, icon);
    for (int t = 0; t < kTracksPerList; ++t) {
      auto* track = new QTreeWidgetItem(list, QStringList(QString::fromStdString(titles[static_cast<size_t>(l * kTracksPerList + t)])));
      track->setIcon(0, icon);
    }
  }
  plain.repaint();
  QApplication::processEvents();
  return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  MakeFixture();
  setenv("TAVORO_REGISTRY_DIR", Root().c_str(), 1);
  QApplication application(argc, argv);
  std::string error;
  framework::SetAppResourceModule(framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error));
  framework::CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  framework::CWnd player;
  if (!player.Create("Tavoro Player", 0, framework::CRect{10, 10, 200, 100}, nullptr, 0)) return 2;
  app.m_pMainWnd = &player;
  organizer::InstallOrganizerPages();

  auto sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &player, 0, Root() + "SongList/");
  sheet->LoadTrackPool();
  sheet->LoadTrackLists();
  if (!sheet->ShowPage(kTrackListsPage, &player)) return 3;
  auto* page = dynamic_cast<organizer::CTrackListsPage*>(sheet->GetPage(kTrackListsPage));
  if (!page) return 4;
  // The tree thread's end selects the first list; both fills have ended once the busy count is 0.
  auto treeFilled = [&] { return page->Tree().GetSelectedItem() != nullptr; };
  auto settled = [&] { return treeFilled() && !page->IsTreeFilling() && !page->IsLoading() && sheet->GetBusyCount() == 0; };
  if (!PumpUntil(settled)) return 5;

  std::vector<std::string> titles;
  for (int l = 0; l < kLists; ++l) {
    for (int t = 0; t < kTracksPerList; ++t) titles.push_back(organizer::MakeTrackTitle(TrackPath(ListTrack(l, t)), ""));
  }
  QTreeWidget plain;
  plain.resize(300, 400);
  plain.show();
  std::vector<double> pages, plains, openings;
  for (int round = 0; round < kRounds; ++round) {
    page->Tree().SelectItem(nullptr);
    const std::atomic<bool> running{true};
    auto start = std::chrono::steady_clock::now();
    std::thread filler([&] { page->FillTree(&running); });
    const bool filled = PumpUntil(treeFilled);
    pages.push_back(Ms(start));
    filler.join();
    if (!filled || !PumpUntil(settled)) return 6;
    plains.push_back(PlainTreeFill(plain, titles));
    page->Tree().SelectItem(nullptr);
    start = std::chrono::steady_clock::now();
    page->StartThreads();
    if (!PumpUntil(treeFilled)) return 6;
    openings.push_back(Ms(start));
    if (!PumpUntil(settled)) return 6;
  }
  const unsigned items = page->Tree().GetCount();

  // One track leaves the pool while the page shows.
  const organizer::PoolRecordPtr record = sheet->FindPoolTrack(TrackPath(0));
  if (!record) return 7;
  const auto start = std::chrono::steady_clock::now();
  sheet->RemovePoolTrack(record);
  const double removal = Ms(start);
  const unsigned after = page->Tree().GetCount();

  const double fill = Median(pages), peer = Median(plains);
  const bool fillMet = fill <= 2.0 * peer && items == kLists * (kTracksPerList + 1);
  const bool removalMet = removal <= 500.0 && after == items;
  std::printf("Track Lists page, %d lists of %d tracks (%u tree items)\n", kLists, kTracksPerList, items);
  std::printf("  tree fill   %8.1f ms   (goal: <= 2 x plain QTreeWidget) %s\n", fill, fillMet ? "met" : "NOT MET");
  std::printf("  QTreeWidget %8.1f ms   (page / plain %.2fx)\n", peer, fill / peer);
  std::printf("  page opened %8.1f ms   (the tree while the list view loads the pool)\n", Median(openings));
  std::printf("  pool removal %7.1f ms   (goal: <= 500 ms, both views rebuilt: %u tree items) %s\n", removal, after,
              removalMet ? "met" : "NOT MET");
  sheet->DestroyWindow();
  sheet.reset();
  std::filesystem::remove_all(Root());
  std::fflush(stdout);
  const benchimport::ImportFigures import = benchimport::MeasureImport();
  benchimport::PrintImport(import);
  return fillMet && removalMet && import.met ? 0 : 1;
}

// The Track Pool page over a pool of 10,000 small WAV files, as a user opens it: the page's
// load thread fills the list view while the window answers; beside it a plain QTreeView over a
// QStandardItemModel takes the same rows (their texts made already) one at a time on the same
// thread. The page's fill is timed from the start of the load until its end has been taken
// (every row in the view, sorted); the first time probes every file's state, later times find
// it known.
//
// Goals: the full fill at most 2 times the plain view's; the first rows within 1 s; the
// window's thread never stalls more than 100 ms during a fill (a 5 ms timer's largest lateness,
// counter longest_stall_ms); one pool removal at most 500 ms (removal_ms); stopping a fill at
// most 500 ms (stop_ms).
#include <QApplication>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/file_system.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"
#include "resources/player_resources.h"

namespace {

constexpr int kTracks = 10000;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_organizer_pages";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// A PCM WAV of a few samples: the catalogue reads it and its state probe opens it.
void WriteWav(const std::string& path) {
  const uint32_t rate = 8000, samples = 80;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + samples * 2), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
      u16(2), u16(16), out.write("data", 4), u32(samples * 2);
  const std::vector<char> silence(samples * 2, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// The pool of 10,000 tracks, a player window and the organizer over them, made once.
struct World {
  World() {
    Application();
    std::string error;
    framework::SetAppResourceModule(framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error));
    folder = (std::filesystem::temp_directory_path() / ("tavoro-bench-pages-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(folder + "SongList");
    app.SetRegistryKey("Tavoro Audio Bench");
    app.WriteProfileInt("Settings", "TrkPoolRemove", 1);  // removals ask nothing
    player.Create("Tavoro Player", 0, framework::CRect{0, 0, 300, 200}, nullptr, 0);
    app.m_pMainWnd = &player;
    organizer::InstallOrganizerPages();
    sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &player, 0, folder + "SongList/");
    sheet->LoadTrackPool();
    sheet->LoadTrackLists();
    sheet->BeginPoolBatch();
    for (int i = 0; i < kTracks; ++i) {
      const std::string path = folder + "Track " + std::to_string(i * 7919 % kTracks) + ".wav";
      WriteWav(path);
      sheet->AddTrackFile(path);
      paths.push_back(path);
    }
    sheet->EndPoolBatch();
  }
  ~World() {
    sheet->DestroyWindow();
    sheet.reset();
    app.m_pMainWnd = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  framework::CWinApp app{"Tavoro MusicPlayer Bench"};
  framework::CWnd player;
  std::unique_ptr<COrganizerSheet> sheet;
  std::vector<std::string> paths;
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

// Watches the window's thread while a fill runs: a timer due every 5 ms notes how late it ran.
class StallWatch {
 public:
  StallWatch() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count() - 5.0);
      m_last = now;
    });
    m_last = Clock::now();
    m_timer.start();
  }
  double LongestMs() const { return m_longest; }

 private:
  QTimer m_timer;
  Clock::time_point m_last;
  double m_longest = 0;
};

organizer::CTrackPoolPage* Page() { return dynamic_cast<organizer::CTrackPoolPage*>(TheWorld().sheet->GetPage(kTrackPoolPage)); }

bool LoadTaken(organizer::CTrackPoolPage* page) {
  framework::CWnd* combo = page->GetDlgItem(IDC_TRACK_POOL_FILTER);
  return !page->IsLoading() && combo && combo->IsWindowEnabled();
}

// Runs the window's thread until the page's load has ended and its end was taken; the time
// the first row reached the view.
double RunLoad(organizer::CTrackPoolPage* page, Clock::time_point start, StallWatch*) {
  double firstRow = -1;
  while (!LoadTaken(page)) {
    // Qt's loop dispatches the window messages too, and runs the stall watch's timer.
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (firstRow < 0 && page->ListView().GetItemCount() > 0) firstRow = MsSince(start);
  }
  return firstRow;
}

void BM_TrackPoolPageFill(benchmark::State& state) {
  World& world = TheWorld();
  double firstRows = 0, stall = 0;
  bool opened = false;
  for (auto _ : state) {
    StallWatch watch;
    const auto start = Clock::now();
    if (!opened) {
      world.sheet->ShowPage(kTrackPoolPage, &world.player);
      opened = true;
    } else {
      Page()->StartLoad(world.sheet->GetPool(), true);
    }
    firstRows = std::max(firstRows, RunLoad(Page(), start, &watch));
    state.SetIterationTime(MsSince(start) / 1000.0);
    stall = std::max(stall, watch.LongestMs());
  }
  if (Page()->ListView().GetItemCount() != kTracks) state.SkipWithError("not every track was listed");
  state.counters["first_rows_ms"] = firstRows;
  state.counters["longest_stall_ms"] = stall;
}

void BM_PlainTreeViewFill(benchmark::State& state) {
  World& world = TheWorld();
  // The same rows as texts, made before the clock runs.
  std::vector<std::array<std::string, organizer::kTrackColumnCount>> rows;
  for (const organizer::PoolRecordPtr& record : world.sheet->SnapshotPool()) {
    std::array<std::string, organizer::kTrackColumnCount> texts;
    for (int c = 0; c < organizer::kTrackColumnCount; ++c)
      texts[static_cast<size_t>(c)] = organizer::FormatTrackColumnText(*record, organizer::kTrackColumnIds[static_cast<size_t>(c)]);
    rows.push_back(texts);
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    QTreeView view;
    QStandardItemModel model(0, organizer::kTrackColumnCount);
    view.setModel(&model);
    view.resize(700, 400);
    view.show();
    for (const auto& texts : rows) {
      QList<QStandardItem*> items;
      for (const std::string& text : texts) items.append(new QStandardItem(QString::fromStdString(text)));
      model.appendRow(items);
    }
    view.sortByColumn(1, Qt::AscendingOrder);
    QApplication::processEvents();
    state.SetIterationTime(MsSince(start) / 1000.0);
  }
}

void BM_PoolRemovalAndStop(benchmark::State& state) {
  World& world = TheWorld();
  organizer::CTrackPoolPage* page = Page();
  if (!page || !page->GetSafeHwnd()) world.sheet->ShowPage(kTrackPoolPage, &world.player);
  page = Page();
  RunLoad(page, Clock::now(), nullptr);
  double removal = 0, stop = 0;
  for (auto _ : state) {
    organizer::CTrackListCtrl& list = page->ListView();
    list.DeselectItem(-1);
    list.SelectItem(list.GetItemCount() / 2);
    auto start = Clock::now();
    page->RemoveSelectedTracks();
    removal = std::max(removal, MsSince(start));
    page->StartLoad(world.sheet->GetPool(), true);
    start = Clock::now();
    page->StopThread();
    stop = std::max(stop, MsSince(start));
    page->StartLoad(world.sheet->GetPool(), true);
    RunLoad(page, Clock::now(), nullptr);
    state.SetIterationTime((removal + stop) / 1000.0);
  }
  state.counters["removal_ms"] = removal;
  state.counters["stop_ms"] = stop;
}

BENCHMARK(BM_TrackPoolPageFill)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeViewFill)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolRemovalAndStop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

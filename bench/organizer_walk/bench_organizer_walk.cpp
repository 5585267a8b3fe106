// The organizer's scan for tracks as the user runs it (the Track Pool page's Scan: the walk beside
// the user-interface thread, each track read and added, MASTER.QSI written in batches, then the
// pool loaded into the page's view) over 10,000 files in the temporary folder: 100 folders of 100
// files, one in ten an MP3, the rest covers, notes and WAVs, with a trash folder and a link loop.
// Beside it, alternating, find(1) listing the same tracks under the same rules (no links followed,
// trash left out, the track extensions in any case). Medians of 5 rounds. Goals: walk <= 1.5x
// find; MASTER.QSI written at most once a second (inotify counts its renames); the
// user-interface thread never goes more than 100 ms without dispatching a 10 ms timer, from the
// Scan until the view holds the pool.
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/qt_message_pump.h"
#include "platform/file_system.h"
#include "resources/player_resources.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

// Under the temporary folder: scans stay out of /dev, so /dev/shm is never walked.
std::string Root() { return platform::GetTempFolder() + "tavoro_bench_walk_" + std::to_string(getuid()) + "/"; }

void MakeTree(const std::string& music) {
  std::filesystem::remove_all(music);
  const std::string mp3 = std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m25_11k.mp3";
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = music + "Artist " + std::to_string(f / 10) + "/Album " + std::to_string(f) + "/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const std::string stem = folder + "file " + std::to_string(i);
      if (i % 10 == 0) {
        std::filesystem::copy_file(mp3, stem + (i % 20 == 0 ? ".mp3" : ".MP3"));
      } else {
        static const char* kOther[] = {".jpg", ".txt", ".WAV", ".nfo"};
        std::ofstream(stem + kOther[i % 4]) << "x";
      }
    }
  }
  std::filesystem::create_directories(music + ".Trash-1000/files");
  std::filesystem::copy_file(mp3, music + ".Trash-1000/files/old.mp3");
  std::filesystem::create_directory_symlink(music, music + "Artist 0/loop");
}

double FindSeconds(const std::string& music, size_t* lines) {
  const std::string command = "find -P '" + music + "' -iname '.trash*' -prune -o -type f \\( -iname '*.mp3' -o -iname '*.qv1' -o -iname '*.vqt' \\) -print";
  const auto start = Clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  char line[4096];
  *lines = 0;
  while (pipe && std::fgets(line, sizeof line, pipe)) ++*lines;
  if (pipe) pclose(pipe);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Watches the catalogue folder for MASTER.QSI's renames and gives their times.
class SaveWatch {
 public:
  explicit SaveWatch(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
    if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~SaveWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  void Poll() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; m_fd >= 0 && (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len && std::string(event->name) == "MASTER.QSI") saves.push_back(Clock::now());
        at += sizeof(inotify_event) + event->len;
      }
    }
  }
  std::vector<Clock::time_point> saves;

 private:
  int m_fd;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The page keeps its columns in the registry: a store of the bench's own.
  std::filesystem::create_directories(Root() + "registry");
  setenv("TAVORO_REGISTRY_DIR", (Root() + "registry").c_str(), 1);
  QApplication qt(argc, argv);
  framework::CWinApp app("Tavoro Bench");
  std::string error;
  framework::SetAppResourceModule(framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error));
  app.SetRegistryKey("Tavoro Audio");
  framework::CWnd player;
  if (!player.Create("Tavoro Player", 0, framework::CRect{10, 10, 200, 100}, nullptr, 0)) return 2;
  app.m_pMainWnd = &player;
  organizer::InstallOrganizerPages();
  const std::string root = Root();
  const std::string music = root + "music/";
  MakeTree(music);

  std::vector<double> walks, finds;
  double worstSaveGap = 1e9, worstStallMs = 0;
  size_t found = 0, pooled = 0, saves = 0;
  int shown = 0;
  for (int round = 0; round < kRounds; ++round) {
    finds.push_back(FindSeconds(music, &found));

    const std::string lists = root + "lists" + std::to_string(round) + "/";
    std::filesystem::remove_all(lists);
    std::filesystem::create_directories(lists);
    COrganizerSheet sheet(nullptr, kOrganizerCaption, &player, 0, lists);
    sheet.LoadTrackPool();
    sheet.LoadTrackLists();
    if (!sheet.ShowPage(kTrackPoolPage, &player)) return 3;
    auto* page = dynamic_cast<organizer::CTrackPoolPage*>(sheet.GetPage(kTrackPoolPage));
    if (!page) return 4;
    auto idle = [&] { return page->IsIdle() && !page->IsLoading() && sheet.GetBusyCount() == 0; };
    while (!idle()) platform::WaitAndPumpMessages(50);
    SaveWatch watch(lists);
    // A 10 ms heartbeat on this thread: how late it runs says how long the thread stalled.
    Clock::time_point last = Clock::now();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - last).count();
      worstStallMs = std::max(worstStallMs, ms - 10);
      last = Clock::now();
      watch.Poll();
    });
    heartbeat.start(10);
    const auto start = Clock::now();
    page->ScanAndReload(music);
    walks.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    // The view's load follows the walk: the heartbeat runs on until the page is idle again.
    const auto loadEnd = Clock::now() + std::chrono::seconds(60);
    while (!idle() && Clock::now() < loadEnd) platform::WaitAndPumpMessages(50);
    heartbeat.stop();
    shown = page->ListView().GetItemCount();
    watch.Poll();
    pooled = sheet.SnapshotPool().size();
    sheet.DestroyWindow();
    saves = watch.saves.size();
    for (size_t i = 1; i + 1 < watch.saves.size(); ++i)
      worstSaveGap = std::min(worstSaveGap, std::chrono::duration<double>(watch.saves[i] - watch.saves[i - 1]).count());
  }
  std::sort(walks.begin(), walks.end());
  std::sort(finds.begin(), finds.end());
  const double walk = walks[kRounds / 2], find = finds[kRounds / 2];
  std::printf("files %d, tracks found: walk %zu (%d rows shown), find %zu\n", kFolders * kFilesPerFolder, pooled, shown, found);
  std::printf("walk   %8.1f ms (median of %d)\nfind   %8.1f ms\nratio  %8.2f (goal <= 1.5)\n", walk * 1000, kRounds, find * 1000, walk / find);
  std::printf("MASTER.QSI writes per walk %zu; shortest gap between two before the last %s\n", saves,
              worstSaveGap > 1e8 ? "(fewer than three writes)" : (std::to_string(worstSaveGap) + " s (goal >= 1 s)").c_str());
  std::printf("longest user-interface stall beyond the 10 ms heartbeat %.1f ms (goal <= 100 ms)\n", worstStallMs);
  std::filesystem::remove_all(root);
  return 0;
}

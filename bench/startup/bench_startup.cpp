// What a user waits for when starting the player, beside a bare Qt Widgets program of this build
// that only shows an empty window, all in one run:
//   start-up:  exec of TavoroPlayer FILE until its first buffer reaches the audio device
//              (TAVORO_AUDIO=wav:, the first data written after the header), against exec of the
//              bare program until its window is first shown. Goal: at most 2x the bare program.
//   first paint: exec of TavoroPlayer FILE until its window is first painted (it plays the file
//              meanwhile), against exec of the bare program until its window is first painted.
//              Goal: at most 1.5x the bare program.
//   hand-over: exec of a second TavoroPlayer FILE while one runs, until the running player has
//              opened the file; the second start hands its command line over and ends before it
//              loads Qt or the player's program module. Goal: at most 0.5x the bare program.
//              The second start's own CPU time is printed beside it.
//   Start-up and first paint are measured twice: on Qt's off-screen platform, which times the
//   programs' own work, and on an X display (an Xvfb of the benchmark's own), where both
//   programs also wait for the window system, as on a user's desktop.
//   playing:   CPU time of the player process while it plays a coded track in real time
//              (TAVORO_AUDIO=null), as a share of one core, and its resident memory.
//              Goals: below 1 % of a core, below 60 MB.
//   bench_startup [RUNS]   (default 10; the median of the runs is reported)
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/child_cpu.h"
#include "bench/support/child_process.h"
#include "bench/support/xvfb_display.h"
#include "platform/file_system.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Waits until a file in folder named name holds more than bytes; false after the bound.
bool WaitForGrowth(int inotify, const std::string& path, uintmax_t bytes, int boundMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    std::error_code error;
    if (fs::file_size(path, error) > bytes && !error) return true;
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) return false;
    pollfd ready{inotify, POLLIN, 0};
    if (poll(&ready, 1, left) > 0) {
      char events[4096];
      (void)!read(inotify, events, sizeof events);
    }
  }
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string bin = platform::GetProgramFolder();
  const std::string player = bin + "TavoroPlayer", bare = bin + "bare_qt_window";
  const std::string track = bin + "Welcome.qv1";
  const fs::path work = fs::temp_directory_path() / ("tavoro_bench_startup_" + std::to_string(getpid()));
  fs::create_directories(work / "runtime");
  fs::permissions(work / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  { std::ofstream(work / "answers"); }
  const std::string played = (work / "played.wav").string();
  // The off-screen platform measures the programs' own work; the X display (an Xvfb of the
  // benchmark's own) adds the window system's round trips, as a user's desktop does.
  const std::vector<std::string> offscreen{"QT_QPA_PLATFORM=offscreen"};
  std::string display;
  benchsupport::ReadChild xvfb = benchsupport::StartXvfb(&display);
  const std::vector<std::string> onX{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display};
  auto environment = [&](const std::string& audio, const std::vector<std::string>& windowSystem = {"QT_QPA_PLATFORM=offscreen"}) {
    std::vector<std::string> entries{"XDG_RUNTIME_DIR=" + (work / "runtime").string(), "TAVORO_REGISTRY_DIR=" + work.string() + "/",
                                     "TAVORO_PROGRAM_DIR=" + work.string() + "/", "TAVORO_TEST_ANSWERS=" + (work / "answers").string(),
                                     "TAVORO_AUDIO=" + audio};
    entries.insert(entries.end(), windowSystem.begin(), windowSystem.end());
    return entries;
  };
  fs::copy_file(track, work / "Welcome.qv1", fs::copy_options::overwrite_existing);
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  inotify_add_watch(inotify, work.c_str(), IN_MODIFY | IN_CREATE);

  // The bare window's show and paint, then the player's first paint (its face on the screen
  // while its file starts playing), on one window system; false when a program failed.
  auto measurePaints = [&](const std::vector<std::string>& windowSystem, std::vector<double>& shown,
                           std::vector<double>& barePaint, std::vector<double>& playerPaint) {
    auto start = Clock::now();
    benchsupport::ReadChild peer = benchsupport::SpawnReading({bare}, windowSystem);
    if (!benchsupport::WaitForLine(peer, "shown")) return false;
    shown.push_back(Ms(Clock::now() - start));
    if (!benchsupport::WaitForLine(peer, "painted")) return false;
    barePaint.push_back(Ms(Clock::now() - start));
    benchsupport::EndChild(peer);
    start = Clock::now();
    benchsupport::ReadChild face = benchsupport::SpawnReading({player, track}, environment("wav:" + played, windowSystem));
    if (!benchsupport::WaitForLine(face, "painted")) {
      std::fprintf(stderr, "startup: the player painted no window\n");
      return false;
    }
    playerPaint.push_back(Ms(Clock::now() - start));
    benchsupport::ReadChild closer = benchsupport::SpawnReading({player, "exitPlayer"}, environment("null", windowSystem));
    benchsupport::EndChild(closer);
    benchsupport::EndChild(face);
    return true;
  };

  std::vector<double> startup, bareShown, handOver, secondCpu, painted, barePainted;
  std::vector<double> xStartup, xBareShown, xPainted, xBarePainted;
  for (int run = 0; run < runs; ++run) {
    fs::remove(played);
    auto start = Clock::now();
    benchsupport::ReadChild first = benchsupport::SpawnReading({player, track}, environment("wav:" + played));
    if (!WaitForGrowth(inotify, played, 44, 30000)) {
      std::fprintf(stderr, "startup: the player wrote no audio\n");
      return 1;
    }
    startup.push_back(Ms(Clock::now() - start));
    // The hand-over: a second start names the track again; the first opens it.
    const std::string opened = "open 0 " + track;
    if (!benchsupport::WaitForLine(first, opened)) {
      std::fprintf(stderr, "startup: the player did not open its own file\n");
      return 1;
    }
    start = Clock::now();
    benchsupport::ReadChild second = benchsupport::SpawnReading({player, track}, environment("wav:" + played));
    if (!benchsupport::WaitForLine(first, opened)) {
      std::fprintf(stderr, "startup: the running player did not open the handed-over file\n");
      return 1;
    }
    handOver.push_back(Ms(Clock::now() - start));
    // It counts only when the second start handed over and ended well.
    const bool handedOver = benchsupport::WaitForLine(second, "instance handed-over");
    int status = 0;
    rusage usage{};
    const bool ended = wait4(second.pid, &status, 0, &usage) == second.pid;
    close(second.out);
    if (!handedOver || !ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "startup: the second start did not hand its file over\n");
      return 1;
    }
    const auto cpuMs = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    secondCpu.push_back(cpuMs(usage.ru_utime) + cpuMs(usage.ru_stime));
    benchsupport::ReadChild closer = benchsupport::SpawnReading({player, "exitPlayer"}, environment("null"));
    benchsupport::EndChild(closer);
    benchsupport::EndChild(first);

    if (!measurePaints(offscreen, bareShown, barePainted, painted)) return 1;
  }
  // The same starts on the X display, after the off-screen ones: a display's work for the
  // windows just closed must not weigh on an off-screen start.
  for (int run = 0; run < runs && !display.empty(); ++run) {
    fs::remove(played);
    auto start = Clock::now();
    benchsupport::ReadChild xFirst = benchsupport::SpawnReading({player, track}, environment("wav:" + played, onX));
    if (!WaitForGrowth(inotify, played, 44, 30000)) {
      std::fprintf(stderr, "startup: the player on the X display wrote no audio\n");
      return 1;
    }
    xStartup.push_back(Ms(Clock::now() - start));
    benchsupport::ReadChild xCloser = benchsupport::SpawnReading({player, "exitPlayer"}, environment("null", onX));
    benchsupport::EndChild(xCloser);
    benchsupport::EndChild(xFirst);
    if (!measurePaints(onX, xBareShown, xBarePainted, xPainted)) return 1;
  }
  if (xvfb.pid > 0) benchsupport::EndChild(xvfb, SIGTERM);

  // Playing in real time: CPU and memory from the start of playback to its end.
  benchsupport::ReadChild playing = benchsupport::SpawnReading({player, track}, environment("null"));
  benchsupport::WaitForLine(playing, "status Playing");
  const auto playStart = Clock::now();
  const double cpuStart = benchsupport::ProcessCpu(playing.pid);
  double resident = 0;
  while (!benchsupport::WaitForLine(playing, "finished", 500)) resident = std::max(resident, benchsupport::ResidentMb(playing.pid));
  resident = std::max(resident, benchsupport::ResidentMb(playing.pid));
  const double cpuShare = (benchsupport::ProcessCpu(playing.pid) - cpuStart) / (Ms(Clock::now() - playStart) / 1000.0);
  benchsupport::ReadChild closer = benchsupport::SpawnReading({player, "exitPlayer"}, environment("null"));
  benchsupport::EndChild(closer);
  benchsupport::EndChild(playing);
  fs::remove_all(work);

  const double s = Median(startup), b = Median(bareShown), h = Median(handOver);
  const double p = Median(painted), bp = Median(barePainted);
  std::printf("off-screen (the programs' own work):\n");
  std::printf("start-up   TavoroPlayer exec to first audio buffer %8.1f ms   bare Qt window exec to shown %8.1f ms   ratio %.2f (goal <= 2)\n", s, b, s / b);
  std::printf("first paint TavoroPlayer exec to first paint       %8.1f ms   bare Qt window exec to painted %6.1f ms   ratio %.2f (goal <= 1.5)\n", p, bp, p / bp);
  if (!display.empty()) {
    const double xs = Median(xStartup), xb = Median(xBareShown), xp = Median(xPainted), xbp = Median(xBarePainted);
    std::printf("on an X display (Xvfb):\n");
    std::printf("start-up   TavoroPlayer exec to first audio buffer %8.1f ms   bare Qt window exec to shown %8.1f ms   ratio %.2f (goal <= 2)\n", xs, xb, xs / xb);
    std::printf("first paint TavoroPlayer exec to first paint       %8.1f ms   bare Qt window exec to painted %6.1f ms   ratio %.2f (goal <= 1.5)\n", xp, xbp, xp / xbp);
  } else {
    std::printf("on an X display: not measured (no Xvfb)\n");
  }
  std::printf("hand-over  second start to file opened           %8.1f ms   bare Qt window               %8.1f ms   ratio %.2f (goal <= 0.5)\n", h, b, h / b);
  std::printf("           (the second start's own CPU time: %.1f ms)\n", Median(secondCpu));
  std::printf("playing    CPU %.2f %% of a core (goal < 1 %%), resident %.1f MB (goal < 60 MB)\n", 100 * cpuShare, resident);
  std::printf("(median of %d runs)\n", runs);
  return 0;
}

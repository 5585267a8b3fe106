// The recording program's window while it records: burnlist writes a list onto a simulated
// YAMAHA CRW4260 at 4x (time scale 16) with its progress dialog "Writing to Disc" on an Xvfb
// display, and from outside the process a heartbeat goes to that dialog every 20 ms as
// WM_GETTEXTLENGTH, which the dialog's window thread answers; a long round trip is a window that
// does not react. Two lists, as a user records them: 99 short tracks (5 s each) and one of
// 18.5 minutes in five tracks. The heartbeat runs from the dialog's first appearance to the end
// of the recording; a beat not answered within 5 s counts as lost.
// The drive runs its time 16 times fast by default; --time-scale 1 gives a drive at its own pace.
// Goal: no beat over 100 ms.
// The five longest beats are printed with the moment they were sent; with RECORD_STALLS_KEEP set
// in the environment the folder of each run (the drive's command log in image/) is kept.
//   record_stalls [--time-scale N] [short|long]   (both lists by default)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/cd_wav_file.h"
#include "bench/support/child_process.h"
#include "bench/support/xvfb_display.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "framework/control_messages.h"
#include "platform/process_windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBeatPeriodMs = 20;
constexpr int kLostAfterMs = 5000;
constexpr double kStallMs = 100;
constexpr const char* kDialogTitle = "Writing to Disc";

struct Case {
  const char* name;
  int tracks;
  int seconds;  // each
};
constexpr Case kCases[] = {{"short", 99, 5}, {"long", 5, 222}};

struct Beats {
  std::vector<double> answeredMs;
  std::vector<double> sentAtS;  // of each answered beat, from burnlist's start
  int lost = 0;
};

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Beats the dialog of process pid until running turns false; the dialog is looked for until it
// shows, and beats stop counting once the window is gone.
Beats Heartbeat(pid_t pid, Clock::time_point start, const std::atomic<bool>& running) {
  Beats beats;
  platform::OtherProcessWindow dialog;
  while (running && dialog.handle == 0) {
    for (const platform::OtherProcessWindow& window : platform::EnumOtherProcessWindows())
      if (window.process == pid && window.title == kDialogTitle) dialog = window;
    if (dialog.handle == 0) std::this_thread::sleep_for(std::chrono::milliseconds(kBeatPeriodMs));
  }
  while (running) {
    const Clock::time_point sent = Clock::now();
    const auto answer =
        platform::SendMessageToOtherProcess(dialog, dialog.handle, framework::WM_GETTEXTLENGTH, 0, 0, kLostAfterMs);
    const double ms = Ms(sent);
    if (answer) {
      beats.answeredMs.push_back(ms);
      beats.sentAtS.push_back(std::chrono::duration<double>(sent - start).count());
    } else if (ms >= kLostAfterMs) {
      ++beats.lost;
    } else if (running) {
      // Answered "no such window": the dialog has closed, the recording is over.
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBeatPeriodMs));
  }
  return beats;
}

bool RunCase(const Case& c, int timeScale, const std::string& display, const std::string& bin) {
  char pattern[] = "/tmp/record-stalls-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string folder = std::string(pattern) + "/";
  std::vector<std::string> command{bin + "burnlist"};
  for (int i = 0; i < c.tracks; ++i) {
    command.push_back(folder + "song" + std::to_string(i) + ".wav");
    if (!benchsupport::WriteCdWav(command.back(), c.seconds)) return false;
  }
  const std::string image = folder + "image";
  std::filesystem::create_directories(image);
  std::filesystem::create_directories(folder + "tmp");
  std::filesystem::create_directories(folder + "run");
  std::filesystem::permissions(folder + "run", std::filesystem::perms::owner_all);
  std::ofstream(image + "/medium") << "time-scale " << timeScale << "\n";
  setenv("TAVORO_REGISTRY_DIR", folder.c_str(), 1);
  CAppProfile::Program().WriteProfileIntFlush(kSettingsSection, cdrecord::kMaxSpeedTestedEntry, 64, true);
  setenv("TAVORO_ASPI", ("sim:YamahaCRW4260:" + image).c_str(), 1);
  setenv("TMPDIR", (folder + "tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder + "run").c_str(), 1);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  const Clock::time_point start = Clock::now();
  const pid_t pid = benchsupport::Spawn(command);
  if (pid < 0) return false;
  std::atomic<bool> running{true};
  Beats beats;
  std::thread probe([&] { beats = Heartbeat(pid, start, running); });
  const int status = benchsupport::ExitCode(pid);
  running = false;
  probe.join();
  const double wall = Ms(start) / 1000;

  const std::vector<double>& ms = beats.answeredMs;
  const double longest = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  const auto stalls = std::count_if(ms.begin(), ms.end(), [](double m) { return m > kStallMs; });
  const bool met = !ms.empty() && stalls == 0 && beats.lost == 0;
  std::printf("%-6s %2d x %3d s   time scale %d   burnlist exit %d, %.1f s   beats %zu, lost %d   longest %.1f ms   over %.0f ms: %ld   "
              "goal no beat over %.0f ms   %s\n",
              c.name, c.tracks, c.seconds, timeScale, status, wall, ms.size(), beats.lost, longest, kStallMs,
              static_cast<long>(stalls), kStallMs, met ? "met" : "NOT MET");
  // Where the longest beats fell, in seconds from burnlist's start.
  std::vector<size_t> order(ms.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const size_t shown = std::min<size_t>(order.size(), 5);
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(shown), order.end(),
                    [&](size_t a, size_t b) { return ms[a] > ms[b]; });
  std::printf("       longest beats:");
  for (size_t i = 0; i < shown; ++i) std::printf(" %.1f ms at %.2f s", ms[order[i]], beats.sentAtS[order[i]]);
  std::printf("\n");
  std::fflush(stdout);
  if (std::getenv("RECORD_STALLS_KEEP")) {
    std::printf("       kept %s\n", folder.c_str());
  } else {
    std::filesystem::remove_all(folder);
  }
  return status == 0 && !ms.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int timeScale = 16;
  const char* only = nullptr;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--time-scale") == 0 && i + 1 < argc) {
      timeScale = std::atoi(argv[++i]);
      usage = usage || timeScale < 1 || timeScale > 64;
    } else if (!only && (std::strcmp(argv[i], "short") == 0 || std::strcmp(argv[i], "long") == 0)) {
      only = argv[i];
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr, "usage: record_stalls [--time-scale N] [short|long]\n");
    return 2;
  }
  std::string display;
  benchsupport::ReadChild xvfb = benchsupport::StartXvfb(&display);
  if (xvfb.pid <= 0 || display.empty()) {
    std::fprintf(stderr, "record_stalls: Xvfb did not start\n");
    return 1;
  }
  bool ok = true;
  for (const Case& c : kCases)
    if (!only || std::strcmp(only, c.name) == 0) ok = RunCase(c, timeScale, display, benchsupport::ProgramFolder()) && ok;
  benchsupport::EndChild(xvfb, SIGTERM);
  return ok ? 0 : 1;
}

// Playing a 4-minute MP3 as a listener does, beside the peers playing the same file at the same
// time, all in one run under one Xvfb display: TavoroPlayer with its window, ffplay without one
// (-nodisp) and, where it is installed, Audacious. Every side plays through ALSA's "null" device,
// which takes the samples in real time, so each pays its own wake-ups and nothing else.
// The measure is each process's CPU time (user + system) over the same stretch of playing, after
// a warm-up that leaves start-up out, as a share of one core; resident memory is printed beside.
// Goal: the player at most 0.5 x the better peer.
//   bench_playback [--seconds N]   (default 60)
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What every side plays through: ALSA's null device, which consumes in real time.
constexpr const char* kAlsaDevice = "null";
// Left out of the measure: start-up, the first buffers, the first paint.
constexpr int kWarmUpMs = 5000;

struct Side {
  std::string name;
  benchsupport::ReadChild child = {};  // its standard output carries the player's trace lines
  double cpuStart = 0;
  double cpuEnd = 0;
  double residentMb = 0;
};

// CPU seconds (user + system) of a process and its ended threads so far; -1 once it is gone.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field, state;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 3) state = field;
    if (i >= 14) ticks += std::atof(field.c_str());
  }
  if (state == "Z") return -1;
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Starts Xvfb on a free display, whose number it writes on its standard output once it takes
// connections.
benchsupport::ReadChild StartXvfb(std::string* display) {
  benchsupport::ReadChild xvfb =
      benchsupport::SpawnReading({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
  std::string number;
  if (xvfb.pid > 0 && benchsupport::WaitForLine(xvfb, "", 30000, &number)) *display = ":" + std::to_string(std::atoi(number.c_str()));
  return xvfb;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) seconds = std::atoi(argv[2]);
  if (seconds <= 0 || seconds > 200) {
    std::fprintf(stderr, "usage: bench_playback [--seconds N]   (N from 1 to 200)\n");
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("tavoro_bench_playback_" + std::to_string(getpid()));
  fs::create_directories(work / "runtime");
  fs::permissions(work / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  { std::ofstream(work / "answers"); }
  const std::string song = (work / "song.mp3").string();
  const std::string made = "sox -R -n -r 44100 -c 2 -b 16 " + (work / "song.wav").string() +
                           " synth 240 sine 200-4000 pinknoise tremolo 3 40 vol 0.5 && lame --quiet -b 128 " +
                           (work / "song.wav").string() + " " + song;
  if (std::system(made.c_str()) != 0) {
    std::fprintf(stderr, "bench_playback: cannot make the song (sox and lame must be on PATH)\n");
    return 1;
  }
  std::string display;
  benchsupport::ReadChild xvfb = StartXvfb(&display);
  if (xvfb.pid <= 0 || display.empty()) {
    std::fprintf(stderr, "bench_playback: Xvfb did not start\n");
    return 1;
  }
  const std::string folder = work.string() + "/";
  std::vector<std::string> common{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + folder + "runtime"};

  std::vector<Side> sides;
  // The player reports "status Playing" on standard output while test answers are active.
  std::vector<std::string> ours = common;
  ours.insert(ours.end(), {"TAVORO_REGISTRY_DIR=" + folder, "TAVORO_PROGRAM_DIR=" + folder,
                           "TAVORO_TEST_ANSWERS=" + folder + "answers", std::string("TAVORO_AUDIO=alsa:") + kAlsaDevice});
  sides.push_back({"TavoroPlayer"});
  sides.back().child = benchsupport::SpawnReading({benchsupport::ProgramFolder() + "TavoroPlayer", song}, ours);
  std::vector<std::string> sdl = common;
  sdl.insert(sdl.end(), {"SDL_AUDIODRIVER=alsa", std::string("AUDIODEV=") + kAlsaDevice});
  sides.push_back({"ffplay"});
  sides.back().child = benchsupport::SpawnReading({"ffplay", "-loglevel", "error", "-nodisp", song}, sdl);
  if (OnPath("audacious")) {
    sides.push_back({"Audacious"});
    sides.back().child = benchsupport::SpawnReading({"audacious", "--headless", song}, common);
  }
  bool failed = false;
  if (!benchsupport::WaitForLine(sides[0].child, "status Playing", 30000)) {
    std::fprintf(stderr, "bench_playback: the player did not start playing on %s\n", display.c_str());
    failed = true;
  }
  if (!failed) {
    // The peers say nothing when they play: the same warm-up for every side.
    poll(nullptr, 0, kWarmUpMs);
    const std::string loadBefore = LoadAverage();
    for (Side& side : sides) side.cpuStart = ProcessCpu(side.child.pid);
    const auto start = Clock::now();
    // Resident memory looked at every second of the stretch.
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      poll(nullptr, 0, 1000);
      for (Side& side : sides) side.residentMb = std::max(side.residentMb, benchsupport::ResidentMb(side.child.pid));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (Side& side : sides) side.cpuEnd = ProcessCpu(side.child.pid);
    std::printf("bench_playback: %d s of a 4-minute 128 kbit/s MP3, all sides at once on %s, ALSA \"%s\"\n", seconds,
                display.c_str(), kAlsaDevice);
    std::printf("load average before: %s   after: %s\n", loadBefore.c_str(), LoadAverage().c_str());
    double bestPeer = -1;
    for (const Side& side : sides) {
      if (side.cpuStart < 0 || side.cpuEnd < 0) {
        std::printf("%-13s ended before the stretch did\n", side.name.c_str());
        failed |= &side == &sides[0];
        continue;
      }
      const double share = 100 * (side.cpuEnd - side.cpuStart) / wall;
      std::printf("%-13s %.2f %% of a core   resident %.1f MB\n", side.name.c_str(), share, side.residentMb);
      if (&side != &sides[0] && (bestPeer < 0 || share < bestPeer)) bestPeer = share;
    }
    if (sides.size() < 3) std::printf("Audacious     not installed\n");
    if (!failed && bestPeer > 0) {
      const double ours = 100 * (sides[0].cpuEnd - sides[0].cpuStart) / wall;
      std::printf("ratio         %.2f x the better peer (goal <= 0.5: %s)\n", ours / bestPeer,
                  ours <= 0.5 * bestPeer ? "met" : "missed");
    }
  }
  for (Side& side : sides) benchsupport::EndChild(side.child, SIGTERM);
  benchsupport::EndChild(xvfb, SIGTERM);
  fs::remove_all(work);
  return failed ? 1 : 0;
}

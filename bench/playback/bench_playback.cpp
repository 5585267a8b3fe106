// Playing an MP3 as a listener does, beside ffplay (and Audacious where installed) playing the same
// file at the same time, all in one run under one Xvfb display: TavoroPlayer with its window,
// ffplay without one (-nodisp). Every side is paced in real time by a device that takes samples
// only as fast as they would be heard: the player by its own "null" output (TAVORO_AUDIO=null),
// ffplay by ALSA's "file" device writing into a pipe that this program drains at the rate of
// 44.1 kHz 16-bit stereo. ALSA's own "null" device does not pace: a player on it decodes the
// whole file at once and then idles, which measures nothing.
// The measure is each process's CPU time (user + system) over the same stretch of playing, after
// a warm-up that leaves start-up out, as a share of one core; resident memory is printed beside.
// The song ends a few seconds after the stretch, so a side that did not play in real time has
// ended before the stretch did and is reported so, with the seconds of audio ffplay's device took.
// Goal: the player at most 0.5 x the better peer.
//   bench_playback [--seconds N]   (default 60)
#include <poll.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/child_process.h"
#include "bench/support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Left out of the measure: start-up, the first buffers, the first paint.
constexpr int kWarmUpMs = 5000;
// The song outlasts warm-up and stretch by this much, so every side still plays at the end.
constexpr int kSongMarginS = 4;
// What the song decodes to, and so the rate at which the peer's device is drained.
constexpr int kBytesPerSecond = 44100 * 2 * 2;

// Drains a pipe at the rate a sound card plays: the peer's ALSA "file" device writes into it
// and blocks once the pipe is full, as a real device's write does when its buffer is.
class PacedPipe {
 public:
  explicit PacedPipe(std::string path) : m_path(std::move(path)) {}
  ~PacedPipe() { Stop(); }
  bool Start() {
    if (mkfifo(m_path.c_str(), 0600) != 0) return false;
    m_thread = std::thread([this] { Drain(); });
    return true;
  }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  // Seconds of audio taken so far.
  double Seconds() const { return static_cast<double>(m_bytes.load()) / kBytesPerSecond; }
  // Seconds since the first sample was taken.
  double SinceFirst() const {
    const int64_t first = m_firstNs.load();
    if (first == 0) return 0;
    return std::chrono::duration<double>(Clock::now().time_since_epoch() - std::chrono::nanoseconds(first)).count();
  }
  const std::string& Path() const { return m_path; }

 private:
  void Drain() {
    const int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    std::vector<char> slice(kBytesPerSecond / 50);  // 20 ms
    Clock::time_point first{};
    while (!m_stop) {
      // Nothing is read before it is due: the writer's pipe fills and its write waits.
      if (m_bytes > 0) {
        const auto due = first + std::chrono::microseconds(m_bytes.load() * 1000000ull / kBytesPerSecond);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        if (wait > 0) {
          poll(nullptr, 0, static_cast<int>(std::min<long long>(wait, 100)));
          continue;
        }
      }
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n = read(fd, slice.data(), slice.size());
      if (n <= 0) {
        if (n == 0) poll(nullptr, 0, 20);  // no writer yet, or it has gone
        continue;
      }
      if (m_bytes == 0) {
        first = Clock::now();
        m_firstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch()).count();
      }
      m_bytes += static_cast<uint64_t>(n);
    }
    close(fd);
  }

  std::string m_path;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_bytes{0};
  std::atomic<int64_t> m_firstNs{0};
};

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
  const int songSeconds = kWarmUpMs / 1000 + seconds + kSongMarginS;
  const std::string made = "sox -R -n -r 44100 -c 2 -b 16 " + (work / "song.wav").string() + " synth " +
                           std::to_string(songSeconds) + " sine 200-4000 pinknoise tremolo 3 40 vol 0.5 && lame --quiet -b 128 " +
                           (work / "song.wav").string() + " " + song;
  if (std::system(made.c_str()) != 0) {
    std::fprintf(stderr, "bench_playback: cannot make the song (sox and lame must be on PATH)\n");
    return 1;
  }
  std::string display;
  benchsupport::ReadChild xvfb = benchsupport::StartXvfb(&display);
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
                           "TAVORO_TEST_ANSWERS=" + folder + "answers", "TAVORO_AUDIO=null"});
  sides.push_back({"TavoroPlayer"});
  sides.back().child = benchsupport::SpawnReading({benchsupport::ProgramFolder() + "TavoroPlayer", song}, ours);
  PacedPipe pipe(folder + "device");
  if (!pipe.Start()) {
    std::fprintf(stderr, "bench_playback: cannot make the pipe the peer plays into\n");
    return 1;
  }
  std::vector<std::string> sdl = common;
  sdl.insert(sdl.end(), {"SDL_AUDIODRIVER=alsa", "AUDIODEV=file:FILE=" + pipe.Path() + ",FORMAT=raw"});
  sides.push_back({"ffplay"});
  sides.back().child = benchsupport::SpawnReading({"ffplay", "-loglevel", "error", "-nodisp", "-autoexit", song}, sdl);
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
    // The player says "finished" when its track has ended: played in real time, it has not yet.
    const bool playerRaced = benchsupport::WaitForLine(sides[0].child, "finished", 0);
    std::printf("bench_playback: %d s of a %d s 128 kbit/s MP3, all sides at once on %s\n", seconds, songSeconds,
                display.c_str());
    std::printf("devices: the player's own null output; ffplay ALSA \"file\" into a pipe drained in real time\n");
    std::printf("paced: the player %s; ffplay's device took %.1f s of audio in the %.1f s since its first sample\n",
                playerRaced ? "ENDED its track early (not paced)" : "still playing", pipe.Seconds(), pipe.SinceFirst());
    failed |= playerRaced;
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

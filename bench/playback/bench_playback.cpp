// Playing a 4-minute MP3 as a listener does, beside the peers playing the same file at the same
// time, all in one run under one Xvfb display: TavoroPlayer with its window, ffplay without one
// (-nodisp) and, where it is installed, Audacious. Every side plays through ALSA's "null" device,
// which takes the samples in real time, so each pays its own wake-ups and nothing else.
// The measure is each process's CPU time (user + system) over the same stretch of playing, after
// a warm-up that leaves start-up out, as a share of one core; resident memory is printed beside.
// Goal: the player at most 0.5 x the better peer.
//   bench_playback [--seconds N]   (default 60)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What every side plays through: ALSA's null device, which consumes in real time.
constexpr const char* kAlsaDevice = "null";
// Left out of the measure: start-up, the first buffers, the first paint.
constexpr int kWarmUpMs = 5000;

struct Side {
  std::string name;
  pid_t pid = -1;
  int out = -1;  // standard output, for the player's trace lines
  double cpuStart = 0;
  double cpuEnd = 0;
  double residentMb = 0;
};

pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment, int* out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = extraEnvironment;
  for (char** e = environ; *e; ++e) entries.push_back(*e);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  if (posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  *out = fds[0];
  return pid;
}

// Reads the child's output until a line starts with prefix; false at its end or after the bound.
bool WaitForLine(int fd, const std::string& prefix, int boundMs) {
  std::string pending;
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    for (size_t newline; (newline = pending.find('\n')) != std::string::npos; pending.erase(0, newline + 1))
      if (pending.compare(0, prefix.size(), prefix) == 0) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
  }
}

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

double ResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

void End(Side& side) {
  if (side.pid <= 0) return;
  kill(side.pid, SIGTERM);
  int status = 0;
  waitpid(side.pid, &status, 0);
  close(side.out);
  side.pid = -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}

// Starts Xvfb on a free display, which it writes to a pipe once it takes connections.
pid_t StartXvfb(std::string* display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string fd = std::to_string(fds[1]);
  std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  char number[32] = {};
  pollfd ready{fds[0], POLLIN, 0};
  if (pid > 0 && poll(&ready, 1, 30000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
    *display = ":" + std::to_string(std::atoi(number));
  close(fds[0]);
  return pid;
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
  const pid_t xvfb = StartXvfb(&display);
  if (xvfb <= 0 || display.empty()) {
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
  sides.back().pid = Spawn({ProgramFolder() + "TavoroPlayer", song}, ours, &sides.back().out);
  std::vector<std::string> sdl = common;
  sdl.insert(sdl.end(), {"SDL_AUDIODRIVER=alsa", std::string("AUDIODEV=") + kAlsaDevice});
  sides.push_back({"ffplay"});
  sides.back().pid = Spawn({"ffplay", "-loglevel", "error", "-nodisp", song}, sdl, &sides.back().out);
  if (OnPath("audacious")) {
    sides.push_back({"Audacious"});
    sides.back().pid = Spawn({"audacious", "--headless", song}, common, &sides.back().out);
  }
  bool failed = false;
  if (!WaitForLine(sides[0].out, "status Playing", 30000)) {
    std::fprintf(stderr, "bench_playback: the player did not start playing on %s\n", display.c_str());
    failed = true;
  }
  if (!failed) {
    // The peers say nothing when they play: the same warm-up for every side.
    poll(nullptr, 0, kWarmUpMs);
    const std::string loadBefore = LoadAverage();
    for (Side& side : sides) side.cpuStart = ProcessCpu(side.pid);
    const auto start = Clock::now();
    // Resident memory looked at every second of the stretch.
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
      poll(nullptr, 0, 1000);
      for (Side& side : sides) side.residentMb = std::max(side.residentMb, ResidentMb(side.pid));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (Side& side : sides) side.cpuEnd = ProcessCpu(side.pid);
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
  for (Side& side : sides) End(side);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  fs::remove_all(work);
  return failed ? 1 : 0;
}

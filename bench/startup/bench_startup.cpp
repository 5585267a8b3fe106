// What a user waits for when starting the player, beside a bare Qt Widgets program of this build
// that only shows an empty window, all in one run:
//   start-up:  exec of TavoroPlayer FILE until its first buffer reaches the audio device
//              (TAVORO_AUDIO=wav:, the first data written after the header), against exec of the
//              bare program until its window is first shown. Goal: at most 2x the bare program.
//   hand-over: exec of a second TavoroPlayer FILE while one runs, until the running player has
//              opened the file; the second start hands its command line over and ends before it
//              loads Qt or the player's program module. Goal: at most 0.5x the bare program.
//              The second start's own CPU time is printed beside it.
//   playing:   CPU time of the player process while it plays a coded track in real time
//              (TAVORO_AUDIO=null), as a share of one core, and its resident memory.
//              Goals: below 1 % of a core, below 60 MB.
//   bench_startup [RUNS]   (default 10; the median of the runs is reported)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

#include "platform/file_system.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string pending;
};

Child Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = environment;
  for (char** e = environ; *e; ++e) entries.push_back(*e);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads lines until one starts with prefix; false at the end of output or after the bound.
bool WaitForLine(Child& child, const std::string& prefix, int boundMs = 30000) {
  for (;;) {
    for (size_t newline; (newline = child.pending.find('\n')) != std::string::npos;) {
      const std::string line = child.pending.substr(0, newline);
      child.pending.erase(0, newline + 1);
      if (line.rfind(prefix, 0) == 0) return true;
    }
    pollfd ready{child.out, POLLIN, 0};
    if (poll(&ready, 1, boundMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(child.out, buffer, sizeof buffer);
    if (got <= 0) return false;
    child.pending.append(buffer, static_cast<size_t>(got));
  }
}

int End(Child& child, bool kill = false) {
  if (child.pid <= 0) return -1;
  if (kill) ::kill(child.pid, SIGKILL);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.out);
  child.pid = -1;
  return status;
}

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

// CPU seconds (user and system) of a process so far.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : text.substr(close + 2)) {
    if (c == ' ') fields.push_back(field), field.clear();
    else field += c;
  }
  if (fields.size() < 13) return 0;
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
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
  auto environment = [&](const std::string& audio) {
    return std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (work / "runtime").string(),
                                    "TAVORO_REGISTRY_DIR=" + work.string() + "/", "TAVORO_PROGRAM_DIR=" + work.string() + "/",
                                    "TAVORO_TEST_ANSWERS=" + (work / "answers").string(), "TAVORO_AUDIO=" + audio};
  };
  fs::copy_file(track, work / "Welcome.qv1", fs::copy_options::overwrite_existing);
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  inotify_add_watch(inotify, work.c_str(), IN_MODIFY | IN_CREATE);

  std::vector<double> startup, bareShown, handOver, secondCpu;
  for (int run = 0; run < runs; ++run) {
    fs::remove(played);
    auto start = Clock::now();
    Child first = Spawn(player, {track}, environment("wav:" + played));
    if (!WaitForGrowth(inotify, played, 44, 30000)) {
      std::fprintf(stderr, "startup: the player wrote no audio\n");
      return 1;
    }
    startup.push_back(Ms(Clock::now() - start));
    // The hand-over: a second start names the track again; the first opens it.
    const std::string opened = "open 0 " + track;
    if (!WaitForLine(first, opened)) {
      std::fprintf(stderr, "startup: the player did not open its own file\n");
      return 1;
    }
    start = Clock::now();
    Child second = Spawn(player, {track}, environment("wav:" + played));
    if (!WaitForLine(first, opened)) {
      std::fprintf(stderr, "startup: the running player did not open the handed-over file\n");
      return 1;
    }
    handOver.push_back(Ms(Clock::now() - start));
    // It counts only when the second start handed over and ended well.
    const bool handedOver = WaitForLine(second, "instance handed-over");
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
    Child closer = Spawn(player, {"exitPlayer"}, environment("null"));
    End(closer);
    End(first);

    start = Clock::now();
    Child peer = Spawn(bare, {}, {"QT_QPA_PLATFORM=offscreen"});
    if (!WaitForLine(peer, "shown")) return 1;
    bareShown.push_back(Ms(Clock::now() - start));
    End(peer);
  }

  // Playing in real time: CPU and memory from the start of playback to its end.
  Child playing = Spawn(player, {track}, environment("null"));
  WaitForLine(playing, "status Playing");
  const auto playStart = Clock::now();
  const double cpuStart = ProcessCpu(playing.pid);
  double resident = 0;
  while (!WaitForLine(playing, "finished", 500)) resident = std::max(resident, ResidentMb(playing.pid));
  resident = std::max(resident, ResidentMb(playing.pid));
  const double cpuShare = (ProcessCpu(playing.pid) - cpuStart) / (Ms(Clock::now() - playStart) / 1000.0);
  Child closer = Spawn(player, {"exitPlayer"}, environment("null"));
  End(closer);
  End(playing);
  fs::remove_all(work);

  const double s = Median(startup), b = Median(bareShown), h = Median(handOver);
  std::printf("start-up   TavoroPlayer exec to first audio buffer %8.1f ms   bare Qt window exec to shown %8.1f ms   ratio %.2f (goal <= 2)\n", s, b, s / b);
  std::printf("hand-over  second start to file opened           %8.1f ms   bare Qt window               %8.1f ms   ratio %.2f (goal <= 0.5)\n", h, b, h / b);
  std::printf("           (the second start's own CPU time: %.1f ms)\n", Median(secondCpu));
  std::printf("playing    CPU %.2f %% of a core (goal < 1 %%), resident %.1f MB (goal < 60 MB)\n", 100 * cpuShare, resident);
  std::printf("(median of %d runs)\n", runs);
  return 0;
}

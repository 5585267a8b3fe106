// The decoding chains as a user runs them: `mediaconv` (a whole process: file, decoder stage,
// decoder filter, format converter, WAV writer) beside the peer tool doing the same job (file in,
// 16-bit WAV out), on 4-minute streams made here with sox, lame and ffmpeg. Each case alternates
// ours and the peer for a number of rounds in one run (the side that goes first alternating too)
// and compares the medians of the CPU time (user + system) of the whole processes, with the
// spread of each side's rounds (lowest and highest) and the system part beside it; it also prints
// each side's peak resident size and the load of the machine before and after, since other work
// on the machine skews the figures: a ratio whose spreads overlap the goal is not settled.
//
//   decode_chain [--rounds N] [CASE...]   (11 rounds by default)
//   CASE: mp3 mp3-320 aac ac3 ac3-51 cd-ac3-48k cd-mp3-22k (all by default)
//
// Goals: --native MP3 <= 0.5 x mpg123, AAC and AC-3 <= 0.6 x ffmpeg (a 5.1 AC-3 stream mixed down
// to stereo by both sides); the CD-image chain <= 1.0 x ffmpeg resampling to 44100 Hz stereo. The exit status is 1 when a command fails, else 0.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProcessCost {
  bool ok = false;
  double cpuSeconds = 0;  // user + system of the process and every thread it ran
  double systemSeconds = 0;  // the kernel's part of it (file writes, page faults, loading)
  long peakKiB = 0;
};

// Runs argv as a child with standard output discarded, and takes its own resource usage.
ProcessCost RunMeasured(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ProcessCost cost;
  std::fflush(nullptr);  // else the child's freopen would write our pending output again
  const pid_t pid = fork();
  if (pid < 0) return cost;
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
  };
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  cost.systemSeconds = seconds(usage.ru_stime);
  cost.peakKiB = usage.ru_maxrss;
  return cost;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Case {
  std::string name;
  std::string input;        // file name in the work folder
  bool native = true;       // mediaconv --native, else the CD image
  std::string peer;         // "mpg123" or "ffmpeg"
  bool downmix = false;     // the peer mixes the stream down to stereo as ours does
  double goal = 0;          // highest ratio ours / peer that meets the goal
};

std::vector<std::string> PeerCommand(const Case& c, const std::string& input, const std::string& output) {
  if (c.peer == "mpg123") return {"mpg123", "-q", "-w", output, input};
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  if (c.downmix) argv.insert(argv.end(), {"-downmix", "stereo"});
  argv.insert(argv.end(), {"-i", input});
  if (!c.native) argv.insert(argv.end(), {"-ar", "44100", "-ac", "2"});
  argv.insert(argv.end(), {"-f", "wav", output});
  return argv;
}

// The inputs: one 4-minute signal per rate (a rising tone over pink noise, with tremolo), encoded
// as the common encoders do at the usual bit rates.
bool MakeInputs(const fs::path& dir) {
  const std::string d = dir.string() + "/";
  auto signal = [&](int rate) {
    return Shell("sox -R -n -r " + std::to_string(rate) + " -c 2 -b 16 " + d + "in" + std::to_string(rate) +
                 ".wav synth 240 sine 200-4000 pinknoise tremolo 3 40 vol 0.5");
  };
  const std::string ff = "ffmpeg -nostdin -v error -y -i ";
  // 5.1 at 48 kHz: a different sweep or noise in each channel (FL FR FC LFE BL BR).
  const bool surround = Shell("sox -R -n -r 48000 -c 6 -b 16 " + d +
                              "in51.wav synth 240 sine 200-4000 pinknoise sine 300-3000 brownnoise sine 60-120 "
                              "pinknoise tremolo 3 40 vol 0.5");
  return surround && signal(44100) && signal(48000) && signal(22050) &&
         Shell("lame --quiet -b 128 " + d + "in44100.wav " + d + "s44.mp3") &&
         Shell("lame --quiet -b 320 " + d + "in44100.wav " + d + "s44-320.mp3") &&
         Shell("lame --quiet -b 64 " + d + "in22050.wav " + d + "s22.mp3") &&
         // Noise substitution off: the player's AAC decoder refuses streams that use it.
         Shell(ff + d + "in44100.wav -c:a aac -aac_pns 0 -b:a 128k -f adts " + d + "s44.aac") &&
         Shell(ff + d + "in44100.wav -c:a ac3 -b:a 192k -f ac3 " + d + "s44.ac3") &&
         Shell(ff + d + "in48000.wav -c:a ac3 -b:a 192k -f ac3 " + d + "s48.ac3") &&
         Shell(ff + d + "in51.wav -c:a ac3 -b:a 448k -f ac3 " + d + "s48-51.ac3");
}

fs::path MediaconvPath() {
  // Built beside this program.
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path("mediaconv") : self.parent_path() / "mediaconv";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 11;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      wanted.push_back(argv[i]);
    }
  }
  const std::vector<Case> cases = {
      {"mp3", "s44.mp3", true, "mpg123", false, 0.5},
      {"mp3-320", "s44-320.mp3", true, "mpg123", false, 0.5},
      {"aac", "s44.aac", true, "ffmpeg", false, 0.6},
      {"ac3", "s44.ac3", true, "ffmpeg", false, 0.6},
      {"ac3-51", "s48-51.ac3", true, "ffmpeg", true, 0.6},
      {"cd-ac3-48k", "s48.ac3", false, "ffmpeg", false, 1.0},
      {"cd-mp3-22k", "s22.mp3", false, "ffmpeg", false, 1.0},
  };

  const fs::path dir = fs::temp_directory_path() / ("tavoro_decode_chain_" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!MakeInputs(dir)) {
    std::fprintf(stderr, "decode_chain: cannot make the inputs (sox, lame and ffmpeg must be on PATH)\n");
    fs::remove_all(dir);
    return 1;
  }
  const std::string mediaconv = MediaconvPath().string();
  std::printf("decode_chain: 4-minute streams, median of %d alternating runs, CPU = user + system\n", rounds);
  std::printf("load average before: %s (%ld cores)\n", LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));

  bool failed = false;
  for (const Case& c : cases) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
    const std::string input = (dir / c.input).string();
    const std::string ourOutput = (dir / "ours.wav").string();
    const std::string peerOutput = (dir / "peer.wav").string();
    std::vector<std::string> ours = {mediaconv};
    if (c.native) ours.push_back("--native");
    ours.insert(ours.end(), {input, ourOutput});
    const std::vector<std::string> peer = PeerCommand(c, input, peerOutput);

    std::vector<double> ourCpu, peerCpu, ourSystem, peerSystem;
    long ourPeak = 0, peerPeak = 0;
    for (int round = 0; round < rounds; ++round) {
      // Whichever side runs first meets a machine in another state (caches, clock): they take turns.
      ProcessCost a, b;
      if (round % 2 == 0) {
        a = RunMeasured(ours);
        b = RunMeasured(peer);
      } else {
        b = RunMeasured(peer);
        a = RunMeasured(ours);
      }
      if (!a.ok || !b.ok) {
        std::fprintf(stderr, "decode_chain: %s: %s failed\n", c.name.c_str(), a.ok ? c.peer.c_str() : "mediaconv");
        failed = true;
        break;
      }
      ourCpu.push_back(a.cpuSeconds);
      peerCpu.push_back(b.cpuSeconds);
      ourSystem.push_back(a.systemSeconds);
      peerSystem.push_back(b.systemSeconds);
      ourPeak = std::max(ourPeak, a.peakKiB);
      peerPeak = std::max(peerPeak, b.peakKiB);
    }
    if (ourCpu.empty()) continue;
    std::error_code error;
    const auto ourBytes = fs::file_size(ourOutput, error);
    const auto peerBytes = fs::file_size(peerOutput, error);
    const double ratio = Median(ourCpu) / Median(peerCpu);
    // The system part beside each: the same output file costs both sides the same kernel work.
    const auto [ourLow, ourHigh] = std::minmax_element(ourCpu.begin(), ourCpu.end());
    const auto [peerLow, peerHigh] = std::minmax_element(peerCpu.begin(), peerCpu.end());
    std::printf("%-11s ours %.3f s (%.3f-%.3f, system %.3f)  %s %.3f s (%.3f-%.3f, system %.3f)  ratio %.2f (goal <= %.1f: %s)  "
                "peak RSS ours %ld KiB, %s %ld KiB  output bytes %llu / %llu\n",
                c.name.c_str(), Median(ourCpu), *ourLow, *ourHigh, Median(ourSystem), c.peer.c_str(), Median(peerCpu),
                *peerLow, *peerHigh, Median(peerSystem), ratio, c.goal, ratio <= c.goal ? "met" : "missed", ourPeak,
                c.peer.c_str(), peerPeak,
                static_cast<unsigned long long>(ourBytes), static_cast<unsigned long long>(peerBytes));
    std::fflush(stdout);
  }
  std::printf("load average after: %s\n", LoadAverage().c_str());
  fs::remove_all(dir);
  return failed ? 1 : 0;
}

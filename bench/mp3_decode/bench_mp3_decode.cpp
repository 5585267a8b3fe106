// CPU time to decode a 4-minute stereo 44.1 kHz MP3 with our decoder, beside `mpg123 -t`
// (decode without output) on the same file in the same run. The input is made at run time
// in a temporary folder with sox and lame. Goal: a ratio of 1.0 or less.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mp3/mp3_decoder.h"

namespace {

// Holds the whole MP3 file. main fills it before any benchmark runs, and DecodeWholeFile decodes
// straight from it.
std::vector<uint8_t> g_mp3;
// Lowest CPU time of any decode so far. The 1e30 start means no decode was measured, so main
// checks it against 1e29 before printing.
double g_bestOursSeconds = 1e30;

// Counts CPU time of every thread in this process, so it can be compared with the child's
// user-plus-system time that Run reads for mpg123.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

size_t DecodeWholeFile() {
  using namespace engine::mp3;
  CMp3MemoryInputStream input(g_mp3.data(), g_mp3.size());
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  // Sized in 16-bit samples, so out.size() * 2 bytes are offered to DecodeFrame, which is
  // kMaxFrameBytes rounded down to even.
  std::vector<int16_t> out(CMp3Decoder::kMaxFrameBytes / 2);
  size_t total = 0;
  for (;;) {
    size_t bytes = 0;
    Mp3Ssc status = decoder.DecodeFrame(out.data(), out.size() * 2, &bytes);
    // Only kSscSyncEof ends the loop. Any other status just adds the bytes it reported.
    if (status == kSscSyncEof) break;
    total += bytes;
  }
  return total;
}

void BM_Mp3DecodeFourMinutes(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    double start = ProcessCpuSeconds();
    bytes = DecodeWholeFile();
    // Keeping the minimum over the five iterations matches main, which keeps the best of five
    // mpg123 runs.
    g_bestOursSeconds = std::min(g_bestOursSeconds, ProcessCpuSeconds() - start);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pcm_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Mp3DecodeFourMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs args[0] found on PATH and waits for it. A failed exec exits the child with 127, so it
// returns false like any non-zero exit.
bool Run(const std::vector<std::string>& args, double* cpuSeconds = nullptr) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  // Seconds and microseconds are each summed before the microseconds are scaled, e.g. 1 s 600000
  // µs user plus 0 s 500000 µs system gives 1 + 1.1 = 2.1 s.
  if (cpuSeconds)
    *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // mkdtemp overwrites the XXXXXX in place, so pattern then names the new folder.
  char pattern[] = "/tmp/tavoro_mp3_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path dir = pattern;
  std::string wav = (dir / "input.wav").string();
  std::string mp3 = (dir / "input.mp3").string();
  // A sweep on the left, pink noise on the right: every band busy, as in music.
  bool made = Run({"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "240", "sine", "50-16000",
                   "pinknoise", "vol", "0.5"}) &&
              Run({"lame", "--quiet", "-b", "192", wav, mp3});
  if (!made) {
    std::fprintf(stderr, "mp3_decode: sox and lame are needed to make the input\n");
    fs::remove_all(dir);
    return 1;
  }
  std::ifstream in(mp3, std::ios::binary);
  g_mp3.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    double seconds = 0;
    if (!Run({"mpg123", "-q", "-t", mp3}, &seconds)) {
      std::fprintf(stderr, "mp3_decode: mpg123 did not run\n");
      // Setting best to 0 skips the ratio line below. The exit status stays 0 either way.
      best = 0;
      break;
    }
    best = std::min(best, seconds);
  }
  fs::remove_all(dir);
  if (best > 0 && g_bestOursSeconds < 1e29)
    std::printf("ours %.3f s CPU, mpg123 -t %.3f s CPU, ratio %.2f\n", g_bestOursSeconds, best,
                g_bestOursSeconds / best);
  return 0;
}

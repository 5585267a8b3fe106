// 1,000 MP3 files of 30 seconds (made once with sox and lame: a third constant bit rate, a third
// variable with a Xing frame, a third variable without a header frame, whose frames are counted)
// scanned for their durations:
// - BM_Mp3SourceDurations: the MP3 file source opens each file in this process, as a song list
//   made from a folder does;
// - BM_TrackinfoProcess: trackinfo prints every file's report, one process for all;
// - BM_FfprobeCountFrames: ffprobe -count_frames on each file, the peer that finds the true
//   length by counting frames (run once: it takes a while);
// - BM_ReadBytes: reading every byte of the files, the plain cost of the input.
// Goals: faster than ffprobe; at most 2 times reading the bytes.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/mp3_file_source.h"

namespace {

constexpr int kFiles = 1000;

std::string Folder() { return "/tmp/tavoro_bench_mp3_scan_" + std::to_string(getuid()); }

bool Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The files, made once and kept between runs; empty when sox or lame are missing.
const std::vector<std::string>& Files() {
  static const std::vector<std::string> files = [] {
    const std::string folder = Folder();
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) paths.push_back(folder + "/song" + std::to_string(i) + ".mp3");
    if (std::ifstream(paths.back())) return paths;
    const char* kinds[3] = {"-t -b 128", "-V 2", "-t -V 4"};
    if (!Run("mkdir -p '" + folder + "' && sox -R -n -r 44100 -c 2 -b 16 '" + folder +
             "/base.wav' synth 30 pinknoise vol 0.3"))
      return std::vector<std::string>();
    for (int k = 0; k < 3; ++k)
      if (!Run("lame --quiet " + std::string(kinds[k]) + " '" + folder + "/base.wav' '" + folder + "/kind" +
               std::to_string(k) + ".mp3'"))
        return std::vector<std::string>();
    for (int i = 0; i < kFiles; ++i)
      if (!Run("cp '" + folder + "/kind" + std::to_string(i % 3) + ".mp3' '" + paths[i] + "'"))
        return std::vector<std::string>();
    return paths;
  }();
  return files;
}

void BM_Mp3SourceDurations(benchmark::State& state) {
  if (Files().empty()) return state.SkipWithError("no sox or lame");
  for (auto _ : state) {
    int64_t total = 0;
    for (const std::string& path : Files()) {
      media::CMp3FileSource source(nullptr);
      if (source.Open(path, 0) != 0) return state.SkipWithError("open failed");
      total += source.GetDuration();
    }
    benchmark::DoNotOptimize(total);
  }
}

void BM_TrackinfoProcess(benchmark::State& state) {
  if (Files().empty()) return state.SkipWithError("no sox or lame");
  const std::string command = "cd '" + Folder() + "' && " + TRACKINFO_PATH + " song*.mp3 >/dev/null";
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("trackinfo failed");
}

void BM_FfprobeCountFrames(benchmark::State& state) {
  if (Files().empty()) return state.SkipWithError("no sox or lame");
  const std::string command = "cd '" + Folder() +
                              "' && for f in song*.mp3; do ffprobe -v error -count_frames -select_streams a:0 "
                              "-show_entries stream=nb_read_frames -of csv=p=0 \"$f\"; done >/dev/null";
  for (auto _ : state)
    if (!Run(command)) return state.SkipWithError("ffprobe failed");
}

void BM_ReadBytes(benchmark::State& state) {
  if (Files().empty()) return state.SkipWithError("no sox or lame");
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : Files()) {
      FILE* file = std::fopen(path.c_str(), "rb");
      if (file == nullptr) return state.SkipWithError("read failed");
      size_t n = 0;
      while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) total += n;
      std::fclose(file);
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_Mp3SourceDurations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackinfoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfprobeCountFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

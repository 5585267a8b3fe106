// CPU time to decode a 4-minute 48 kHz stereo AC-3 stream with our core, beside ffmpeg decoding
// the same file in the same run, and their ratio. The input is made at start-up in a temporary
// folder with sox and ffmpeg (both must be on PATH).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_frame_decoder.h"
#include "engine/ac3/ac3_frame_splitter.h"
#include "engine/ac3/ac3_tables.h"

namespace {

// The temporary folder holding the WAV and AC-3 input. main removes it at the end.
std::filesystem::path g_dir;
// The whole AC-3 file in memory, so the timed decode does no file reading.
std::vector<uint8_t> g_stream;
// Totals of measured CPU seconds and of runs per case, which main turns into averages and their
// ratio.
double g_oursSeconds = 0, g_ffmpegSeconds = 0;
int g_oursRuns = 0, g_ffmpegRuns = 0;

double ProcessCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  // User plus system time of children that have been waited for, which is what the ffmpeg process
  // run by std::system adds.
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool MakeInput() {
  g_dir = std::filesystem::temp_directory_path() / ("ac3_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir);
  std::string wav = (g_dir / "input.wav").string();
  std::string ac3 = (g_dir / "input.ac3").string();
  // One shell line joined by &&, so a sox failure stops before ffmpeg runs. Either failure makes
  // MakeInput false.
  std::string make = "sox -R -n -r 48000 -c 2 -b 16 " + wav +
                     " synth 240 pinknoise sine 220-3520 vol 0.5 && ffmpeg -nostdin -v error -y -i " + wav +
                     " -c:a ac3 -b:a 192k -f ac3 " + ac3;
  if (std::system(make.c_str()) != 0) return false;
  std::ifstream in(ac3, std::ios::binary);
  g_stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file, such as when ffmpeg wrote nothing, also counts as failure.
  return !g_stream.empty();
}

void BM_OurCore(benchmark::State& state) {
  // Buffers are made once, outside the timed loop.
  std::vector<uint16_t> words(ac3::kMaxFrameWords);
  std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
  for (auto _ : state) {
    double start = ProcessCpuSeconds();
    // Each iteration gets a new decoder and splitter, so every run decodes from the first frame.
    ac3::Ac3FrameDecoder decoder;
    decoder.Start();
    ac3::Ac3FrameSplitter splitter(g_stream.data(), g_stream.size());
    ac3::Ac3FrameSpan span;
    while (splitter.Next(span)) {
      // Decoding stops at the first span that Cut reports.
      if (span.Cut()) break;
      // Bytes become 16-bit words, so the count is half the span's length.
      ac3::Ac3BytesToWords(span.data, span.length / 2, words.data());
      ac3::Ac3FrameHeader header = decoder.ParseHeader(words.data());
      // A frame with a nonzero header status is skipped, not decoded.
      if (header.status != 0) continue;
      try {
        // A decode error ends only that frame; the scaling below still runs over the buffer.
        decoder.DecodeBlocks(words.data(), header.channels, pcm.data());
      } catch (const ac3::Ac3Error&) {
      }
      for (float& sample : pcm) sample *= 32768.0f;  // the decoder filter's scaling
      benchmark::DoNotOptimize(pcm.data());
    }
    double used = ProcessCpuSeconds() - start;
    // With UseManualTime the process CPU seconds stand as the iteration's time, not the wall
    // clock.
    state.SetIterationTime(used);
    g_oursSeconds += used;
    ++g_oursRuns;
  }
}

void BM_Ffmpeg(benchmark::State& state) {
  std::string command = "ffmpeg -nostdin -v error -threads 1 -i " + (g_dir / "input.ac3").string() + " -f null -";
  for (auto _ : state) {
    double start = ChildrenCpuSeconds();
    // A failed ffmpeg ends the case with an error, and the totals keep only the runs that
    // succeeded.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      break;
    }
    double used = ChildrenCpuSeconds() - start;
    state.SetIterationTime(used);
    g_ffmpegSeconds += used;
    ++g_ffmpegRuns;
  }
}

// Both cases run exactly five iterations, so both averages cover the same number of decodes.
BENCHMARK(BM_OurCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ffmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!MakeInput()) {
    std::fprintf(stderr, "cannot make the input with sox and ffmpeg\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ratio is printed only when both cases ran and ffmpeg used some time, so the division never
  // divides by zero.
  if (g_oursRuns > 0 && g_ffmpegRuns > 0 && g_ffmpegSeconds > 0) {
    double ours = g_oursSeconds / g_oursRuns, theirs = g_ffmpegSeconds / g_ffmpegRuns;
    std::printf("4-minute 48 kHz stereo at 192 kbit/s: ours %.3f s CPU, ffmpeg %.3f s CPU, ratio %.2f (goal <= 1)\n",
                ours, theirs, ours / theirs);
  }
  std::filesystem::remove_all(g_dir);
  return 0;
}

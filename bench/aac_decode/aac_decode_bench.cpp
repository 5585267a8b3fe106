// Makes a 4-minute stereo 44.1 kHz 128 kbit/s ADTS stream in a temporary folder (sox and
// ffmpeg's AAC-LC encoder), then measures the CPU time of our decoder core over the whole
// stream and of `ffmpeg -f null` decoding the same file, and prints their ratio.
// Goal: ratio <= 1 (no slower than ffmpeg).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/aac_decoder.h"
#include "tools/common/adts_reader.h"

namespace {

std::filesystem::path g_dir;
tools::AdtsStream g_stream;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Decodes the whole stream once; returns the number of sample frames.
size_t DecodeAll() {
  using namespace engine::aac;
  MemoryByteSource source(g_stream.packets);
  CBitStream bits(true, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, static_cast<int>(g_stream.channels));
  AacFrameFormat format;
  format.samplingFrequencyIndex = g_stream.samplingFrequencyIndex;
  format.profile = 1;
  std::vector<float> output(1024 * g_stream.channels);
  size_t frames = 0;
  try {
    for (;;) {
      decoder.DecodeFrame(output.data(), format);
      benchmark::DoNotOptimize(output.data());
      frames += 1024;
    }
  } catch (const CBitStream::EEndOfFile&) {
  }
  return frames;
}

void BM_AacDecodeFourMinutes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAll());
  state.counters["audio_s_per_cpu_s"] =
      benchmark::Counter(240.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AacDecodeFourMinutes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  g_dir = std::filesystem::temp_directory_path() / ("tavoro_aac_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir);
  const std::string wav = (g_dir / "input.wav").string();
  const std::string aac = (g_dir / "input.aac").string();
  if (!Run("sox -R -n -r 44100 -c 2 -b 16 " + wav + " synth 240 sine 200-4000 pinknoise tremolo 3 40 vol 0.5") ||
      !Run("ffmpeg -nostdin -loglevel error -y -i " + wav + " -c:a aac -aac_pns 0 -b:a 128k -f adts " + aac)) {
    std::fprintf(stderr, "cannot make the input with sox and ffmpeg\n");
    return 1;
  }
  std::ifstream in(aac, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!tools::ReadAdtsStream(file, g_stream, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  // Best of three for both, measured in the same run.
  double ours = 1e9;
  double theirs = 1e9;
  for (int round = 0; round < 3; ++round) {
    const double start = ProcessCpuSeconds();
    DecodeAll();
    ours = std::min(ours, ProcessCpuSeconds() - start);
    const double before = ChildrenCpuSeconds();
    Run("ffmpeg -nostdin -loglevel error -threads 1 -i " + aac + " -f null -");
    theirs = std::min(theirs, ChildrenCpuSeconds() - before);
  }
  std::printf("aac_decode: ours %.3f s CPU, ffmpeg %.3f s CPU, ratio ours/ffmpeg %.2f (goal <= 1)\n", ours, theirs,
              ours / theirs);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dir);
  return 0;
}

// Throughput of the float and 16-bit rate converters for the common rate pairs (frames per second
// of input), then a table of the SNR of a 1 kHz sine after conversion, beside sox's rate effect on
// the same signal in the same run (its throughput includes starting the process).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/convert/rate_converter.h"
#include "tests/support/signal_measure.h"

using namespace engine;

namespace {

// Two interleaved channels: every sample count below is a frame count times this.
constexpr uint32_t kChannels = 2;
// Well inside the 16-bit range, so the int16_t sine is not clipped and float and 16-bit converters
// see the same signal.
constexpr double kAmplitude = 10000.0;
constexpr double kFrequency = 1000.0;

// The whole input goes through one Process call, then Flush drains what the converter still holds.
// The output vector is sized by OutputFramesFor for the input's frames, and produced plus flushed
// is what is kept.
template <typename Conv, typename Sample>
std::vector<Sample> Convert(Conv& conv, const std::vector<Sample>& in) {
  const uint32_t frames = static_cast<uint32_t>(in.size() / kChannels);
  std::vector<Sample> out(size_t{conv.OutputFramesFor(frames, true)} * kChannels);
  uint32_t consumed = 0, produced = 0, more = 0;
  conv.Process(in.data(), frames * kChannels, &consumed, out.data(), static_cast<uint32_t>(out.size()), &produced);
  conv.Flush(out.data() + produced, static_cast<uint32_t>(out.size()) - produced, &more);
  // The two counts are used as sample counts here, since the sample vector is cut to their sum.
  out.resize(produced + more);
  return out;
}

// Input is one second at the input rate, so items processed per iteration equal fi. For 22050 to
// 44100 the reported rate is input frames per second, not output.
template <typename Conv, typename Sample>
void BM_Convert(benchmark::State& state) {
  const uint32_t fi = static_cast<uint32_t>(state.range(0));
  const uint32_t fo = static_cast<uint32_t>(state.range(1));
  const std::vector<Sample> in = MakeSine<Sample>(fi, kChannels, fi, kFrequency, kAmplitude);  // one second
  // Built once outside the timed loop, so the iterations time conversion and not setup.
  Conv conv(fi, fo, kChannels, false, 0, false, 0);
  // A non-zero Init result skips this rate pair with an error instead of timing an unready
  // converter.
  if (conv.Init(40) != 0) {
    state.SkipWithError("Init failed");
    return;
  }
  for (auto _ : state) {
    // Reset before each pass, so each iteration starts with no history from the previous one.
    conv.Reset();
    std::vector<Sample> out = Convert(conv, in);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * fi);
}

// Two output rates times six input rates, less the two equal pairs: ten pairs per converter.
void Pairs(benchmark::internal::Benchmark* b) {
  for (int fo : {44100, 48000})
    for (int fi : {8000, 11025, 22050, 32000, 44100, 48000})
      if (fi != fo) b->Args({fi, fo});
}

BENCHMARK_TEMPLATE(BM_Convert, CFloatRateConverter, float)->Apply(Pairs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Convert, CFixedRateConverter, int16_t)->Apply(Pairs)->Unit(benchmark::kMillisecond);

struct SoxResult {
  // Stays false when sox exits non-zero, for instance when it is not installed, and the table then
  // prints n/a.
  bool ok = false;
  double snrDb = 0;
  double framesPerSecond = 0;
};

// sox's rate effect on the same 16-bit signal, through raw files in the temporary folder.
SoxResult RunSox(const std::vector<int16_t>& in, uint32_t fi, uint32_t fo) {
  const char* tmp = std::getenv("TMPDIR");
  // Without TMPDIR the raw files go to /tmp.
  const std::string dir = tmp != nullptr ? tmp : "/tmp";
  const std::string inPath = dir + "/tavoro_bench_resample_in.raw";
  const std::string outPath = dir + "/tavoro_bench_resample_out.raw";
  {
    std::ofstream f(inPath, std::ios::binary);
    // Two bytes per int16_t sample, written raw with no header, matching the -t raw -e signed -b
    // 16 options.
    f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size() * 2));
  }
  const std::string cmd = "sox -q -t raw -r " + std::to_string(fi) + " -e signed -b 16 -c 2 " + inPath +
                          " -t raw -r " + std::to_string(fo) + " -e signed -b 16 -c 2 " + outPath + " rate 2>/dev/null";
  // The clock covers the whole system call, process start included.
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  SoxResult r;
  if (rc != 0) return r;
  std::ifstream f(outPath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(bytes.size() / 2);
  // An odd trailing byte, if any, is dropped by the division by two.
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  std::remove(inPath.c_str());
  std::remove(outPath.c_str());
  r.ok = true;
  r.snrDb = FitSine(out, kChannels, 0, fo, kFrequency, fo / 50).snrDb;
  // Input frames over sox's wall time, comparable to the converters' columns.
  r.framesPerSecond = (in.size() / kChannels) / seconds;
  return r;
}

// Same pairs as Pairs, but ten seconds of input each and a single timed pass per converter, so
// these rates are one measurement each.
void PrintQualityTable() {
  std::printf("\n1 kHz sine, amplitude %.0f, 10 s stereo: SNR (dB) and input frames per second\n", kAmplitude);
  std::printf("%7s %7s | %8s %12s | %8s %12s | %8s %12s\n", "in", "out", "float", "frames/s", "16-bit", "frames/s",
              "sox", "frames/s");
  for (uint32_t fo : {44100u, 48000u})
    for (uint32_t fi : {8000u, 11025u, 22050u, 32000u, 44100u, 48000u}) {
      if (fi == fo) continue;
      // For an 8000 Hz input this is 80000 frames.
      const uint32_t frames = fi * 10;
      const std::vector<float> inF = MakeSine<float>(fi, kChannels, frames, kFrequency, kAmplitude);
      const std::vector<int16_t> inS = MakeSine<int16_t>(fi, kChannels, frames, kFrequency, kAmplitude);
      CFloatRateConverter fc(fi, fo, kChannels, false, 0, false, 0);
      CFixedRateConverter xc(fi, fo, kChannels, false, 0, false, 0);
      fc.Init(40);
      xc.Init(40);
      auto t0 = std::chrono::steady_clock::now();
      const std::vector<float> outF = Convert(fc, inF);
      auto t1 = std::chrono::steady_clock::now();
      const std::vector<int16_t> outS = Convert(xc, inS);
      auto t2 = std::chrono::steady_clock::now();
      const double floatFps = frames / std::chrono::duration<double>(t1 - t0).count();
      const double fixedFps = frames / std::chrono::duration<double>(t2 - t1).count();
      const SoxResult sox = RunSox(inS, fi, fo);
      std::printf("%7u %7u | %8.1f %12.0f | %8.1f %12.0f | ", fi, fo,
                  FitSine(outF, kChannels, 0, fo, kFrequency, fo / 50).snrDb, floatFps,
                  FitSine(outS, kChannels, 0, fo, kFrequency, fo / 50).snrDb, fixedFps);
      if (sox.ok) std::printf("%8.1f %12.0f\n", sox.snrDb, sox.framesPerSecond);
      else std::printf("%8s %12s\n", "n/a", "(no sox)");
    }
}

}  // namespace

// The registered benchmarks run first; the quality table follows them.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An unknown argument ends the run before any benchmark or table.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintQualityTable();
  return 0;
}

// The WAV CD-image chain converting a 10-second file of each common shape to CD audio, end to end
// (threads, rings, file writes included). The counter "x_realtime" is seconds of audio converted
// per second of wall time. BM_Sox runs sox's rate effect on the same file for comparison (its
// time includes starting the process).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/service_base.h"
#include "media/wav_cd_image_chain.h"
#include "platform/event.h"

namespace {

// The x_realtime counters multiply this by the iteration count, so they are right only while
// MakeInput writes exactly this much audio.
constexpr double kSeconds = 10.0;

class Waiter : public engine::CServiceBase {
 public:
  // The chain's stop notification sets the event that BM_CdImage blocks on before closing the
  // chain.
  void OnMediaStopped(engine::CMediaObject*, int) override { stopped.Set(); }
  platform::Event stopped{false, false};
};

std::string TempPath(const std::string& name) {
  return "/tmp/tavoro_bench_wav_" + std::to_string(getpid()) + "_" + name;
}

// A 10-second sweep of the given shape, written once per shape.
std::string MakeInput(uint32_t rate, uint32_t channels, uint32_t bits) {
  const std::string path = TempPath(std::to_string(rate) + "_" + std::to_string(channels) + "_" + std::to_string(bits) + ".wav");
  std::ifstream exists(path);
  // A file already at this path is returned as it is, so BM_Sox reuses the input BM_CdImage wrote
  // for the same shape.
  if (exists) return path;
  const uint32_t frames = static_cast<uint32_t>(rate * kSeconds);
  const uint32_t bytesPerSample = bits / 8;
  // For 44100 Hz, 2 channels and 16 bits: 441000 frames × 2 × 2 = 1,764,000 data bytes after the
  // 44-byte header.
  const uint32_t dataLength = frames * channels * bytesPerSample;
  std::vector<uint8_t> file(44 + dataLength);
  // Writes v little-endian in n bytes, the byte order RIFF header fields use.
  auto put = [&file](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::copy_n("RIFF", 4, file.begin());
  // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
  // the data.
  put(4, 36 + dataLength, 4);
  std::copy_n("WAVEfmt ", 8, file.begin() + 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, channels, 2);
  put(24, rate, 4);
  // Byte rate and block alignment; at 44100 Hz stereo 16-bit these are 176400 and 4.
  put(28, rate * channels * bytesPerSample, 4);
  put(32, channels * bytesPerSample, 2);
  put(34, bits, 2);
  std::copy_n("data", 4, file.begin() + 36);
  put(40, dataLength, 4);
  double phase = 0.0;
  for (uint32_t f = 0; f < frames; ++f) {
    // Accumulating phase keeps the sweep continuous while the frequency rises linearly from 50 Hz
    // by 8000 Hz over the file.
    phase += 2.0 * M_PI * (50.0 + 8000.0 * f / frames) / rate;
    const double v = 0.5 * std::sin(phase);
    for (uint32_t c = 0; c < channels; ++c) {
      const size_t at = 44 + (size_t{f} * channels + c) * bytesPerSample;
      // 8-bit samples are unsigned around 128, so the 0.5 amplitude spans 64..192; 16-bit samples
      // are signed and pass through int16_t so put writes their two's-complement bytes.
      if (bits == 8)
        file[at] = static_cast<uint8_t>(128 + std::lround(v * 127));
      else
        put(at, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  return path;
}

void BM_CdImage(benchmark::State& state) {
  const std::string input = MakeInput(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                                      static_cast<uint32_t>(state.range(2)));
  const std::string output = TempPath("cd.wav");
  for (auto _ : state) {
    // A fresh waiter and chain each iteration, so every timed pass includes opening, starting and
    // closing the chain.
    Waiter waiter;
    media::CWavCdImageChain chain(&waiter);
    if (chain.Open(input) != 0 || chain.OpenOutput(output) != 0 || chain.Play() != 0) {
      state.SkipWithError("conversion failed to start");
      break;
    }
    waiter.stopped.Wait(platform::kInfinite);
    chain.Close();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::remove(output.c_str());
}

void BM_Sox(benchmark::State& state) {
  const std::string input = MakeInput(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                                      static_cast<uint32_t>(state.range(2)));
  const std::string output = TempPath("sox.wav");
  const std::string command = "sox -D " + input + " -r 44100 -c 2 -b 16 " + output + " rate -h 2>/dev/null";
  for (auto _ : state) {
    // Each iteration starts a new sox process, so its start-up is timed too.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sox failed");
      break;
    }
  }
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::remove(output.c_str());
}

void Shapes(benchmark::internal::Benchmark* b) {
  // Each Args triple is rate, channels and bits, read back as range(0), range(1) and range(2).
  b->Args({8000, 1, 8})->Args({22050, 2, 16})->Args({44100, 2, 16})->Args({48000, 2, 16});
  // Real time is needed because the timing thread mostly waits while other threads do the
  // conversion.
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CdImage)->Apply(Shapes);
BENCHMARK(BM_Sox)->Apply(Shapes);

}  // namespace

BENCHMARK_MAIN();

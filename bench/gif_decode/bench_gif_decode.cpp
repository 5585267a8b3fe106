// The faceplate's large images (317 x 101 and 317 x 207, interlaced and not, 256 colours of
// gradients with noise) decoded from memory: BM_GifImage as the player does it (header, LZW,
// the 8-bit DIB and the device bitmap of CGifImage::CreateBitmap); BM_GiflibSlurp with giflib's
// DGifSlurp (indices only) and BM_GiflibToRgb with its indices turned into the same 32-bit
// pixels. The goal: BM_GifImage at most 1.25 times BM_GiflibSlurp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include "faceplate/gif_image.h"
#include "faceplate/gif_test_writer.h"
#include "faceplate/giflib_memory.h"

namespace {

std::vector<uint8_t> FaceplateGif(int height, bool interlaced) {
  giftest::GifPicture picture;
  picture.width = 317, picture.height = height, picture.interlaced = interlaced;
  for (int i = 0; i < 256; ++i) picture.colors.insert(picture.colors.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i)});
  uint32_t state = 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 317; ++x) {
      state = state * 1664525u + 1013904223u;
      int noise = (state >> 29) == 0 ? static_cast<int>(state >> 24) % 9 - 4 : 0;
      picture.pixels.push_back(static_cast<uint8_t>(std::clamp((x + 2 * y) / 3 + noise, 0, 255)));
    }
  return giftest::WriteGif(picture);
}

const std::vector<uint8_t>& Image(int64_t height, int64_t interlaced) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<uint8_t>> images;
  auto& image = images[{height, interlaced}];
  if (image.empty()) image = FaceplateGif(static_cast<int>(height), interlaced != 0);
  return image;
}

void BM_GifImage(benchmark::State& state) {
  const std::vector<uint8_t>& data = Image(state.range(0), state.range(1));
  framework::CScreenDC screen;
  for (auto _ : state) {
    app::CGifImage image(data.data(), data.size());
    auto bitmap = image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
    if (!bitmap) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bitmap->Image().constBits());
  }
}

void Giflib(benchmark::State& state, bool toRgb) {
  const std::vector<uint8_t>& data = Image(state.range(0), state.range(1));
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    if (!giftest::GiflibDecode(data, toRgb, pixels)) return state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_GiflibSlurp(benchmark::State& state) { Giflib(state, false); }
void BM_GiflibToRgb(benchmark::State& state) { Giflib(state, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t height : {101, 207})
    for (int64_t interlaced : {0, 1}) b->Args({height, interlaced});
  b->ArgNames({"height", "interlaced"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GifImage)->Apply(Sizes);
BENCHMARK(BM_GiflibSlurp)->Apply(Sizes);
BENCHMARK(BM_GiflibToRgb)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

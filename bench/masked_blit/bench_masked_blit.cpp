// A faceplate element drawn through its mask (DrawBitmap: a memory context, an off-screen
// bitmap, four raster operations and the copy back) at 317 x 101 onto a window-sized image,
// beside memcpy of the same pixel bytes. The goal: DrawBitmap at most 8 times memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "faceplate/gdi_helpers.h"

namespace {

constexpr int kWidth = 317, kHeight = 101;

void Paint(framework::CBitmap& bitmap, bool mask) {
  framework::CDC dc;
  dc.CreateCompatibleDC(nullptr);
  framework::CBitmap* previous = dc.SelectObject(&bitmap);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool opaque = ((x - 158) * (x - 158)) / 4 + (y - 50) * (y - 50) < 48 * 48;
      dc.SetPixel(x, y, mask ? (opaque ? framework::RGB(0, 0, 0) : framework::RGB(255, 255, 255)) : framework::RGB(x, y, x ^ y));
    }
  dc.SelectObject(previous);
}

void BM_DrawBitmapWithMask(benchmark::State& state) {
  framework::CBitmap image, mask, window;
  image.CreateBitmap(kWidth, kHeight);
  mask.CreateBitmap(kWidth, kHeight);
  window.CreateBitmap(640, 480);
  Paint(image, false);
  Paint(mask, true);
  framework::CDC target;
  target.CreateCompatibleDC(nullptr);
  framework::CBitmap* previous = target.SelectObject(&window);
  for (auto _ : state) {
    framework::CSize drawn = app::DrawBitmap(&target, &image, nullptr, 20, 30, -1, -1, 0, 0, &mask);
    benchmark::DoNotOptimize(drawn);
  }
  target.SelectObject(previous);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_MemcpySamePixels(benchmark::State& state) {
  std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}

BENCHMARK(BM_DrawBitmapWithMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySamePixels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

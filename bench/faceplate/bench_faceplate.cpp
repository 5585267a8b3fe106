// What the player does when a track switches to the default faceplate: select
// FacePlates/TavoroMusicPlayer.fpt (validate, open, read the entry table, parse the layout) and
// load each of its 40 images as a device bitmap (read from the file, decode, convert), held
// together as a face holds them and released together as the next switch does. The peer:
// giflib decoding the same 40 GIFs from memory into 32-bit pixels, held and released alike.
// The goal: BM_SelectAndLoadFaceplate at most 1.5 times BM_GiflibSameImages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/faceplate/face_resource_ids.h"
#include "app/faceplate/faceplate_file.h"
#include "app/faceplate/faceplate_manager.h"
#include "faceplate/giflib_memory.h"

namespace {

namespace fs = std::filesystem;

fs::path FaceplateFolder() { return fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources" / "faceplates"; }

// The bitmaps of the face that the faceplate replaces.
std::vector<uint32_t> ReplacedBitmaps() {
  std::vector<uint32_t> ids;
  for (uint32_t id : app::kFaceBitmapIds)
    if (app::FaceplateImageIdForBitmap(id) > 0) ids.push_back(id);
  return ids;
}

void BM_SelectAndLoadFaceplate(benchmark::State& state) {
  const std::vector<uint32_t> ids = ReplacedBitmaps();
  app::CFaceplateManager manager([] { return FaceplateFolder().string() + "/"; });
  framework::CScreenDC screen;
  size_t pixels = 0;
  std::vector<std::unique_ptr<framework::CBitmap>> face;
  for (auto _ : state) {
    if (!manager.SelectFaceplate("Generic") || !manager.SelectFaceplate("TavoroMusicPlayer"))
      return state.SkipWithError("the shipped faceplate does not open");
    pixels = 0;
    for (uint32_t id : ids) {
      face.push_back(manager.LoadFaceplateBitmap(&screen, id, nullptr, nullptr, nullptr));
      if (!face.back()) return state.SkipWithError("an image does not load");
      pixels += static_cast<size_t>(face.back()->GetSize().cx) * face.back()->GetSize().cy;
      benchmark::DoNotOptimize(face.back()->Image().constBits());
    }
    face.clear();
  }
  state.counters["images"] = static_cast<double>(ids.size());
  state.counters["pixels"] = static_cast<double>(pixels);
}

void BM_GiflibSameImages(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> gifs;
  app::CFaceplateFile file;
  file.Open((FaceplateFolder() / "TavoroMusicPlayer.fpt").string(), false);
  for (uint32_t id : ReplacedBitmaps()) {
    gifs.emplace_back();
    if (!file.ReadEntryData(static_cast<uint16_t>(app::FaceplateImageIdForBitmap(id)), gifs.back()))
      return state.SkipWithError("the shipped faceplate lacks an image");
  }
  std::vector<std::vector<uint32_t>> face;
  for (auto _ : state) {
    for (const std::vector<uint8_t>& gif : gifs) {
      face.emplace_back();
      if (!giftest::GiflibDecode(gif, true, face.back())) return state.SkipWithError("giflib failed");
      benchmark::DoNotOptimize(face.back().data());
    }
    face.clear();
  }
  state.counters["images"] = static_cast<double>(gifs.size());
}

BENCHMARK(BM_SelectAndLoadFaceplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GiflibSameImages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

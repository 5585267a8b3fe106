// What the player does when a track switches to the default faceplate: select
// FacePlates/TavoroMusicPlayer.fpt (validate, open, read the entry table, parse the layout) and
// load each of its 40 images as a device bitmap (read from the file, decode, convert), held
// together as a face holds them and released together as the next switch does. The peer:
// giflib decoding the same 40 GIFs from memory into 32-bit pixels, held and released alike.
// The goal: BM_SelectAndLoadFaceplate at most 1.5 times BM_GiflibSameImages.
//
// Faceplates come from the network, so their layout text may be of any size and shape: opening a
// faceplate file whose layout is 1 MB (BM_OpenLargeLayout, one case per shape: many text tags,
// many names, one long name, unclosed tags, empty tags) takes at most 50 ms in each shape. The
// peer: the same file read and its layout cut into tags and contents as plain strings
// (BM_SplitLargeLayout).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "faceplate/face_resource_ids.h"
#include "faceplate/faceplate_file.h"
#include "faceplate/faceplate_manager.h"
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

constexpr size_t kLargeLayoutBytes = 1u << 20;

// A layout of about 1 MB: the head, then the unit repeated.
std::string RepeatedLayout(const std::string& head, const std::string& unit) {
  std::string text = head;
  while (text.size() + unit.size() <= kLargeLayoutBytes) text += unit;
  return text;
}

std::string LargeLayout(int shape) {
  switch (shape) {
    case 0: return RepeatedLayout("<faceplate><transport>", "<button><text enabled=\"10,20,30\" disabled=\"40,50,60\">\n");
    case 1: return RepeatedLayout("<faceplate>", "<name=\"mac\">A name</name><designer>Someone</designer>\n");
    case 2: return "<faceplate><name>" + std::string(kLargeLayoutBytes - 17, 'x');
    case 3: return std::string(kLargeLayoutBytes, '<');
    default: return RepeatedLayout("", "<a>");
  }
}

const char* const kShapeNames[] = {"text tags", "names", "one long name", "unclosed tags", "empty tags"};

void PutBig(std::string& out, uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// A faceplate file holding only the layout text.
std::string WriteLayoutFile(int shape) {
  const std::string layout = LargeLayout(shape);
  std::string file;
  PutBig(file, app::kFaceplateVersion, 2);
  PutBig(file, 0, 2);
  PutBig(file, 0, 4);
  PutBig(file, 1, 4);
  PutBig(file, 0, 2);  // entry 0, the layout
  PutBig(file, 0, 2);
  PutBig(file, static_cast<uint32_t>(layout.size()), 4);
  PutBig(file, static_cast<uint32_t>(app::kFaceplateHeaderSize + app::kFaceplateEntrySize), 4);
  file += layout;
  const std::string path = (fs::temp_directory_path() / ("bench_layout_" + std::to_string(shape) + ".fpt")).string();
  std::ofstream(path, std::ios::binary) << file;
  return path;
}

void BM_OpenLargeLayout(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  const std::string path = WriteLayoutFile(shape);
  size_t rows = 0;
  for (auto _ : state) {
    app::CFaceplateFile file;
    if (!file.Open(path, false)) return state.SkipWithError("the layout file does not open");
    rows = file.Rows().size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  std::remove(path.c_str());
}

void BM_SplitLargeLayout(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  const std::string path = WriteLayoutFile(shape);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> pieces;
    for (size_t at = app::kFaceplateHeaderSize + app::kFaceplateEntrySize; at < bytes.size();) {
      const size_t close = bytes.find('>', at);
      if (close == std::string::npos) break;
      pieces.push_back(bytes.substr(at, close + 1 - at));
      const size_t next = bytes.find('<', close + 1);
      pieces.push_back(bytes.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1));
      at = next;
    }
    benchmark::DoNotOptimize(pieces.data());
  }
  std::remove(path.c_str());
}

BENCHMARK(BM_SelectAndLoadFaceplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GiflibSameImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLargeLayout)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLargeLayout)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

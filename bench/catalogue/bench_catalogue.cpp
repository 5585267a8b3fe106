// 50,000 short files on tmpfs, half WAV and half MP3 (each MP3 with an ID3v1 tag of its own), in
// one run. First, what a user waits for when adding them, beside a peer doing the least file work,
// the two alternating (medians of 3 rounds), with each line's goal:
//   add        `catalogue DIR add PATH...` into an empty pool, one batch, beside head -c 4096 of
//              every file (goal: add <= 2x);
//   calls      system calls per file of each, counted by strace -c -f over the whole process
//              (goal: add <= 5 per file);
//   memory     heap bytes per track of the loaded catalogue beyond its texts (the bytes of the
//              entries' texts), beside a vector holding each entry's text (goal: <= 1 KB).
// Then, as Google Benchmark cases:
//   BM_CatalogueLoadProcess   `catalogue DIR lists`: a whole process loading MASTER.QSI (every
//                             path checked) and MASTERTRACKS.QSI, beside
//   BM_ReadAndStatProcess     cat of MASTER.QSI and stat of every path (goal: load <= 3x);
//   BM_SavePool               the pool's save (temporary file, sync, rename), beside
//   BM_WriteAndRename         writing the same bytes to a file, syncing and renaming it
//                             (goal: save <= 1.5x);
//   BM_RemoveTracksProcess    `catalogue DIR remove` of 1,000 tracks from a copy of the loaded
//                             pool, a whole process, beside
//   BM_ReadStatAndRewrite     cat of MASTER.QSI, stat of every path and one copy of the file
//                             synced and renamed: the floor of a load and one write (goal: the
//                             removal <= 1 s; each removal still moves the pool's later entries);
//   BM_SortByTitle            the pool's rows sorted by title with collation keys, beside
//   BM_SortByStrcmp           std::sort of the same titles by strcmp (goal: <= 5x).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "bench/catalogue/bench_scratch.h"
#include "bench/support/child_process.h"
#include "media/song_list.h"
#include "organizer/catalogue_list.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_title.h"
#include "platform/collation.h"

namespace {

constexpr int kFiles = 50000;
// The MP3 files copy this stream and end in an ID3v1 tag of their own.
constexpr const char* kMp3Fixture = "/mp3file/cbr_m25_11k.mp3";

std::string Root() { return catalogue_bench::ScratchRoot("tavoro_bench_catalogue_"); }
std::string Music() { return Root() + "music/"; }
std::string Loaded() { return Root() + "loaded/"; }
std::string Empty() { return Root() + "empty/"; }
std::string PathList() { return Root() + "paths.txt"; }

bool Run(const std::string& command) { return catalogue_bench::RunShell(command); }

std::string PathOf(int i) {
  return Music() + "d" + std::to_string(i / 500) + "/song" + std::to_string(i) + (i % 2 == 0 ? ".wav" : ".mp3");
}

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) paths.push_back(PathOf(i));
  return paths;
}

// Runs a program with its output dropped, with the arguments as they are (a shell command line of
// 50,000 paths would pass the kernel's limit for one argument).
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return benchsupport::ExitCode(benchsupport::Spawn(words)) == 0;
}

bool RunCatalogue(const std::vector<std::string>& arguments) { return RunProgram(CATALOGUE_PATH, arguments); }

// The arguments of 50,000 paths fit once the stack may hold them: a program's argument space is
// a quarter of its stack limit, which children inherit.
void AllowLongCommandLines() {
  struct rlimit stack;
  if (getrlimit(RLIMIT_STACK, &stack) != 0) return;
  const rlim_t wanted = rlim_t{64} << 20;
  if (stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < wanted && (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= wanted)) {
    stack.rlim_cur = wanted;
    setrlimit(RLIMIT_STACK, &stack);
  }
}

std::vector<std::string> AddArguments(const std::string& folder) {
  std::vector<std::string> arguments{folder, "add"};
  const std::vector<std::string> paths = Paths();
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  return arguments;
}

// A 16-bit mono WAV file of 0.1 s at 8000 Hz, its samples varying with n.
std::string WaveBytes(int n) {
  const uint32_t dataBytes = 1600;
  std::string bytes = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) bytes += static_cast<char>(v >> (8 * i)); };
  u32(36 + dataBytes);
  bytes += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
  bytes += "data";
  u32(dataBytes);
  for (uint32_t i = 0; i < dataBytes / 2; ++i) u16(static_cast<uint16_t>((i * (n + 1)) & 0x7FFF));
  return bytes;
}

// The MP3 stream with a tag whose texts name n.
std::string Mp3Bytes(const std::string& stream, int n) {
  auto field = [](const std::string& text, size_t size) {
    std::string padded = text.substr(0, size);
    padded.resize(size, '\0');
    return padded;
  };
  std::string bytes = stream;
  bytes += "TAG" + field("Song " + std::to_string(n), 30) + field("Artist " + std::to_string(n % 97), 30) +
           field("Album " + std::to_string(n % 13), 30) + field("2001", 4) + field("", 30);
  bytes += static_cast<char>(n % 80);
  return bytes;
}

// The files, the path lists and a loaded catalogue, made once per run.
bool Prepare() {
  static const bool ready = [] {
    setenv("TAVORO_REGISTRY_DIR", (Root() + "registry").c_str(), 1);
    Run("rm -rf '" + Root() + "' && mkdir -p '" + Root() + "'");
    std::ifstream in(std::string(TAVORO_TEST_DATA) + kMp3Fixture, std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (stream.empty()) return false;
    std::ofstream list(PathList());
    mkdir(Music().c_str(), 0755);
    for (int n = 0; n < kFiles; ++n) {
      const std::string path = PathOf(n);
      mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
      std::ofstream(path, std::ios::binary) << (n % 2 == 0 ? WaveBytes(n) : Mp3Bytes(stream, n));
      list << path << '\n';
    }
    list.close();
    return RunCatalogue(AddArguments(Loaded()));
  }();
  return ready;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// The total of the "calls" column of an strace -c report, or -1.
double TotalCalls(const std::string& report) {
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.find("total") == std::string::npos) continue;
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
      const size_t start = line.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      const size_t end = line.find(' ', start);
      words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
      at = end == std::string::npos ? line.size() : end;
    }
    // "100.00 SECONDS USECS/CALL CALLS [ERRORS] total"
    if (words.size() >= 5) return std::atof(words[3].c_str());
  }
  return -1;
}

// System calls of a whole process tree, counted by strace -c -f.
double CountSystemCalls(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string report = Root() + "strace.txt";
  std::vector<std::string> words{"-c", "-f", "-o", report, program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return RunProgram("strace", words) ? TotalCalls(report) : -1;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Bytes of the texts a pool record carries.
size_t TextBytes(const organizer::PoolRecord& record) {
  size_t bytes = 0;
  for (const std::string_view text : organizer::RecordTexts(record)) bytes += text.size();
  return bytes;
}

struct MemoryFigures {
  double catalogueBytes = 0;  // per track
  double textBytes = 0;       // per track
  double peerBytes = 0;       // per track
};

MemoryFigures MeasureMemory() {
  MemoryFigures figures;
  const size_t before = HeapInUse();
  auto* catalogue = new organizer::COrganizerCatalogue(Loaded());
  catalogue->LoadTrackPool();
  const size_t loaded = HeapInUse();
  const std::vector<organizer::PoolRecordPtr> records = catalogue->SnapshotPool();
  const double n = records.empty() ? 1 : static_cast<double>(records.size());
  size_t texts = 0;
  for (const auto& record : records) texts += TextBytes(*record);
  figures.catalogueBytes = static_cast<double>(loaded - before) / n;
  figures.textBytes = static_cast<double>(texts) / n;
  // The peer holds each entry's text as the file stores it, and nothing else.
  const size_t peerBefore = HeapInUse();
  {
    media::CSongList file;
    file.Read(Loaded() + "MASTER.QSI");
    std::vector<std::string> peer;
    peer.reserve(static_cast<size_t>(file.GetCount()));
    for (int i = 0; i < file.GetCount(); ++i) peer.push_back(file.GetEntryText(i));
    const size_t held = HeapInUse();
    figures.peerBytes = static_cast<double>(held - peerBefore) / n;
  }
  delete catalogue;
  return figures;
}

// What a user waits for when adding, and what it costs, with each line's goal.
void PrintAddFigures() {
  if (!Prepare()) {
    std::printf("setup failed\n");
    return;
  }
  const std::vector<std::string> arguments = AddArguments(Empty());
  const std::string head = "xargs -d '\\n' head -q -c 4096 <'" + PathList() + "'";
  std::vector<double> adds, heads;
  for (int round = 0; round < 3; ++round) {
    Run("rm -rf '" + Empty() + "'");
    Clock::time_point start = Clock::now();
    if (!RunCatalogue(arguments)) std::printf("catalogue add failed\n");
    adds.push_back(Seconds(Clock::now() - start));
    start = Clock::now();
    Run(head + " >/dev/null");
    heads.push_back(Seconds(Clock::now() - start));
  }
  const double add = Median(adds), peer = Median(heads);
  std::printf("add        catalogue add of %d files %7.3f s   head -c 4096 of each %7.3f s   ratio %.2f (goal <= 2)\n", kFiles,
              add, peer, add / peer);

  Run("rm -rf '" + Empty() + "'");
  const double addCalls = CountSystemCalls(CATALOGUE_PATH, arguments);
  const double headCalls = CountSystemCalls("sh", {"-c", head + " >/dev/null"});
  std::printf("calls      catalogue add %6.2f system calls per file   head -c 4096 %6.2f per file (goal: add <= 5)\n",
              addCalls / kFiles, headCalls / kFiles);

  const MemoryFigures memory = MeasureMemory();
  std::printf("memory     catalogue %7.0f bytes per track, of which texts %5.0f: %7.0f beyond them (goal <= 1024)   "
              "entry texts alone %5.0f\n",
              memory.catalogueBytes, memory.textBytes, memory.catalogueBytes - memory.textBytes, memory.peerBytes);
  std::fflush(stdout);
}

void BM_CatalogueLoadProcess(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  for (auto _ : state) {
    if (!Run(std::string(CATALOGUE_PATH) + " '" + Loaded() + "' lists >/dev/null")) return state.SkipWithError("catalogue failed");
  }
}

void BM_ReadAndStatProcess(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  for (auto _ : state) {
    if (!Run("cat '" + Loaded() + "MASTER.QSI' >/dev/null && xargs -d '\\n' stat -c %s <'" + PathList() + "' >/dev/null")) {
      return state.SkipWithError("stat failed");
    }
  }
}

void BM_SavePool(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  organizer::CatalogueList pool;
  pool.LoadFile(Loaded() + "MASTER.QSI", organizer::ListFileOwner::kCatalogue);
  pool.SetFilePath(Root() + "saved.QSI");
  for (auto _ : state) {
    if (!pool.SaveFile()) return state.SkipWithError("save failed");
  }
  state.counters["entries"] = pool.GetCount();
}

void BM_WriteAndRename(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  std::ifstream in(Loaded() + "MASTER.QSI", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string target = Root() + "peer.QSI";
  const std::string temporary = target + ".tmp";
  for (auto _ : state) {
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0) {
      return state.SkipWithError("write failed");
    }
    close(fd);
    if (rename(temporary.c_str(), target.c_str()) != 0) return state.SkipWithError("rename failed");
    const int folder = open(Root().c_str(), O_RDONLY | O_DIRECTORY);
    fsync(folder);
    close(folder);
  }
}

constexpr int kRemoved = 1000;

void BM_RemoveTracksProcess(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  const std::string folder = Root() + "removing/";
  std::vector<std::string> arguments{folder, "remove"};
  for (int i = 0; i < kRemoved; ++i) arguments.push_back(std::to_string(i));
  for (auto _ : state) {
    state.PauseTiming();
    if (!Run("rm -rf '" + folder + "' && cp -r '" + Loaded() + "' '" + folder + "'")) return state.SkipWithError("copy failed");
    state.ResumeTiming();
    if (!RunCatalogue(arguments)) return state.SkipWithError("catalogue failed");
  }
}

void BM_ReadStatAndRewrite(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  const std::string pool = Loaded() + "MASTER.QSI", copy = Root() + "rewritten.QSI";
  for (auto _ : state) {
    if (!Run("cat '" + pool + "' >/dev/null && xargs -d '\\n' stat -c %s <'" + PathList() + "' >/dev/null && cp '" + pool +
             "' '" + copy + ".tmp' && sync '" + copy + ".tmp' && mv '" + copy + ".tmp' '" + copy + "'")) {
      return state.SkipWithError("rewrite failed");
    }
  }
}

std::vector<organizer::PoolRecordPtr> LoadedRecords() {
  static organizer::COrganizerCatalogue* catalogue = [] {
    auto* loaded = new organizer::COrganizerCatalogue(Loaded());
    loaded->LoadTrackPool();
    return loaded;
  }();
  return catalogue->SnapshotPool();
}

void BM_SortByTitle(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  const auto records = LoadedRecords();
  for (auto _ : state) {
    // As a list view sorts: one key per row, then the rows by key.
    std::vector<platform::CollationKey> keys;
    keys.reserve(records.size());
    for (const auto& record : records) keys.push_back(platform::MakeCollationKey(organizer::MakeTrackTitleFromRecord(*record)));
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    benchmark::DoNotOptimize(order.data());
  }
}

void BM_SortByStrcmp(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  const auto records = LoadedRecords();
  for (auto _ : state) {
    std::vector<std::string> titles;
    titles.reserve(records.size());
    for (const auto& record : records) titles.push_back(organizer::MakeTrackTitleFromRecord(*record));
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return std::strcmp(titles[a].c_str(), titles[b].c_str()) < 0; });
    benchmark::DoNotOptimize(order.data());
  }
}

BENCHMARK(BM_CatalogueLoadProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndStatProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteAndRename)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveTracksProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadStatAndRewrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByStrcmp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  AllowLongCommandLines();
  PrintAddFigures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

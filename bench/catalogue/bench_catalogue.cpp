// 10,000 short WAV files on tmpfs, in one run:
//   BM_CatalogueLoadProcess   `catalogue DIR lists`: a whole process loading MASTER.QSI (every
//                             path checked) and MASTERTRACKS.QSI, beside
//   BM_ReadAndStatProcess     cat of MASTER.QSI and stat of every path (goal: load <= 3x);
//   BM_CatalogueAddProcess    `catalogue DIR add PATH...` into an empty pool, one batch, beside
//   BM_OpenAndRead4kProcess   head -c 4096 of every file (goal: add <= 3x);
//   BM_SavePool               the pool's save (temporary file, sync, rename), beside
//   BM_WriteAndRename         writing the same bytes to a file, syncing and renaming it
//                             (goal: save <= 1.5x);
//   BM_SortByTitle            the pool's rows sorted by title with collation keys, beside
//   BM_SortByStrcmp           std::sort of the same titles by strcmp (goal: <= 5x).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "organizer/catalogue_list.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_title.h"
#include "platform/collation.h"

extern char** environ;

namespace {

constexpr int kFiles = 10000;

std::string Root() {
  const char* shm = "/dev/shm";
  struct stat info;
  const std::string base = stat(shm, &info) == 0 && S_ISDIR(info.st_mode) ? shm : "/tmp";
  return base + "/tavoro_bench_catalogue_" + std::to_string(getuid()) + "/";
}
std::string Music() { return Root() + "music/"; }
std::string Loaded() { return Root() + "loaded/"; }
std::string Empty() { return Root() + "empty/"; }
std::string PathList() { return Root() + "paths.txt"; }

bool Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) paths.push_back(Music() + "d" + std::to_string(i / 500) + "/song" + std::to_string(i) + ".wav");
  return paths;
}

// Runs the catalogue tool with its output dropped, with the arguments as they are (a shell
// command line of 10,000 paths would pass the kernel's limit for one argument).
bool RunCatalogue(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{CATALOGUE_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, CATALOGUE_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// The files, the path lists and a loaded catalogue, made once per run.
bool Prepare() {
  static const bool ready = [] {
    setenv("TAVORO_REGISTRY_DIR", (Root() + "registry").c_str(), 1);
    Run("rm -rf '" + Root() + "' && mkdir -p '" + Root() + "'");
    std::ofstream list(PathList());
    int n = 0;
    for (const std::string& path : Paths()) {
      const std::string folder = path.substr(0, path.rfind('/'));
      mkdir(Music().c_str(), 0755);
      mkdir(folder.c_str(), 0755);
      std::ofstream(path, std::ios::binary) << WaveBytes(n++);
      list << path << '\n';
    }
    list.close();
    return RunCatalogue(AddArguments(Loaded()));
  }();
  return ready;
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

void BM_CatalogueAddProcess(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  const std::vector<std::string> arguments = AddArguments(Empty());
  for (auto _ : state) {
    state.PauseTiming();
    Run("rm -rf '" + Empty() + "'");
    state.ResumeTiming();
    if (!RunCatalogue(arguments)) return state.SkipWithError("catalogue failed");
  }
}

void BM_OpenAndRead4kProcess(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  for (auto _ : state) {
    if (!Run("xargs -d '\\n' head -q -c 4096 <'" + PathList() + "' >/dev/null")) return state.SkipWithError("head failed");
  }
}

void BM_SavePool(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("setup failed");
  organizer::CatalogueList pool;
  pool.LoadFile(Loaded() + "MASTER.QSI");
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
BENCHMARK(BM_CatalogueAddProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenAndRead4kProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteAndRename)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByStrcmp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

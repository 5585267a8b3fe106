// Registering the player's types on a fresh desktop, in one run:
//   BM_PorlanCallRegister   `porlan-call SetQVTypes PATH` and `porlan-call SetMp3Type PATH`:
//                           registry rows, MIME package and database, desktop entry, defaults;
//   BM_XdgMimeRegister      the same desktop work by xdg-utils: `xdg-mime install` of the same
//                           package, the same desktop entry copied in, `xdg-mime default` for
//                           the four types (goal: Porlan <= 1x).
// Each iteration starts from empty data, config and registry folders.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Root() { return "/tmp/tavoro_bench_porlan_" + std::to_string(getuid()) + "/"; }
std::string Work() { return Root() + "work/"; }
std::string Program() { return Root() + "Tavoro Player/TavoroPlayer"; }

bool Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void FreshDesktop() {
  std::filesystem::remove_all(Work());
  for (const char* folder : {"data", "config", "registry", "run"}) std::filesystem::create_directories(Work() + folder);
}

void UseSandbox() {
  std::filesystem::create_directories(Root() + "Tavoro Player");
  std::ofstream(Program()) << "#!/bin/sh\n";
  std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
  setenv("XDG_DATA_HOME", (Work() + "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Work() + "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Work() + "run").c_str(), 1);
  setenv("TAVORO_REGISTRY_DIR", (Work() + "registry/").c_str(), 1);
}

// The package and entry Porlan writes, taken from one of its runs, for xdg-mime to install.
void KeepPorlansFiles() {
  FreshDesktop();
  Run(std::string("'") + PORLAN_CALL_PATH + "' SetQVTypes '" + Program() + "' >/dev/null");
  Run(std::string("'") + PORLAN_CALL_PATH + "' SetMp3Type '" + Program() + "' >/dev/null");
  std::filesystem::copy_file(Work() + "data/mime/packages/tavoro-player.xml", Root() + "tavoro-player.xml",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(Work() + "data/applications/tavoro-player.desktop", Root() + "tavoro-player.desktop",
                             std::filesystem::copy_options::overwrite_existing);
}

void BM_PorlanCallRegister(benchmark::State& state) {
  UseSandbox();
  const std::string qv = std::string("'") + PORLAN_CALL_PATH + "' SetQVTypes '" + Program() + "' >/dev/null";
  const std::string mp3 = std::string("'") + PORLAN_CALL_PATH + "' SetMp3Type '" + Program() + "' >/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    FreshDesktop();
    state.ResumeTiming();
    if (!Run(qv) || !Run(mp3)) state.SkipWithError("porlan-call failed");
  }
}

void BM_XdgMimeRegister(benchmark::State& state) {
  UseSandbox();
  KeepPorlansFiles();
  const std::string install = "xdg-mime install --mode user '" + Root() + "tavoro-player.xml' >/dev/null 2>&1";
  const std::string entry = "cp '" + Root() + "tavoro-player.desktop' '" + Work() + "data/applications/'";
  const std::string defaults =
      "xdg-mime default tavoro-player.desktop audio/x-tavoro-file audio/x-tavoro audio/x-tavoro-secure audio/mpeg";
  for (auto _ : state) {
    state.PauseTiming();
    FreshDesktop();
    std::filesystem::create_directories(Work() + "data/applications");
    state.ResumeTiming();
    if (!Run(install) || !Run(entry) || !Run(defaults)) state.SkipWithError("xdg-mime failed");
  }
}

}  // namespace

BENCHMARK(BM_PorlanCallRegister)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_XdgMimeRegister)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();

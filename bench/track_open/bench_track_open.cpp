// A 10-minute AAC track (128 kbit/s, made once with ffmpeg and trackgen) in either layout:
// BM_OpenTrack opens it in this process as the player does (layout 2: header digest, chain
// validation, RSA signature and every chunk digest); BM_TrackinfoProcess runs trackinfo on it as
// a whole process; BM_Sha1sumProcess runs sha1sum over the same file, the peer that reads every
// byte once. The goal: the whole-process open at most 1.3 times sha1sum's time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "media/track_file_source.h"

namespace {

std::string Folder() { return "/tmp/tavoro_bench_track_open_" + std::to_string(getuid()); }

bool Run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The track of the layout, made once and kept between runs.
std::string Track(int layout) {
  const std::string folder = Folder();
  const std::string aac = folder + "/ten_minutes.aac";
  const std::string track = folder + "/ten_minutes_layout" + std::to_string(layout) + ".qv1";
  if (std::ifstream(track)) return track;
  Run("mkdir -p '" + folder + "'");
  if (!std::ifstream(aac) &&
      !Run("ffmpeg -loglevel error -y -f lavfi -i 'sine=frequency=440:duration=600' -ac 2 -c:a aac -aac_pns 0 -b:a 128k -f adts '" +
           aac + "'"))
    return "";
  if (!Run(std::string(TRACKGEN_PATH) + " --layout " + std::to_string(layout) + " --text 5=Ten --song '" + aac + "' '" +
           track + "'"))
    return "";
  return track;
}

void BM_OpenTrack(benchmark::State& state) {
  const std::string track = Track(static_cast<int>(state.range(0)));
  if (track.empty()) return state.SkipWithError("no ffmpeg or trackgen");
  for (auto _ : state) {
    media::CTrackFileSource reader(nullptr);
    if (reader.Open(track, 0) != 0) return state.SkipWithError("open failed");
    benchmark::DoNotOptimize(reader.GetDuration());
  }
}

void BM_TrackinfoProcess(benchmark::State& state) {
  const std::string track = Track(static_cast<int>(state.range(0)));
  if (track.empty()) return state.SkipWithError("no ffmpeg or trackgen");
  for (auto _ : state)
    if (!Run(std::string(TRACKINFO_PATH) + " '" + track + "' >/dev/null")) return state.SkipWithError("trackinfo failed");
}

void BM_Sha1sumProcess(benchmark::State& state) {
  const std::string track = Track(static_cast<int>(state.range(0)));
  if (track.empty()) return state.SkipWithError("no ffmpeg or trackgen");
  for (auto _ : state)
    if (!Run("sha1sum '" + track + "' >/dev/null")) return state.SkipWithError("sha1sum failed");
}

BENCHMARK(BM_OpenTrack)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackinfoProcess)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha1sumProcess)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

/*
 * Builds a tmpfs fixture of one WAV copy per play-list line, then times the track-list import
 * against a hand-written peer over the same list. MakeFixture must run first, since Import and
 * Peer both read Root(). MeasureImport alternates the two for kRounds rounds, keeps only the last
 * round's added counts, and takes each side's median time. The fixture is removed at the end, and
 * PrintImport only formats the figures it returns.
 */
#include "bench/track_list_import/import_rounds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "media/organizer_song_list.h"
#include "organizer/track_list_import.h"

namespace benchimport {

namespace {

constexpr int kRounds = 5;
constexpr const char* kWavFixture = "/wav/sine_u8_mono_8000.wav";

std::string Root() {
  struct stat info;
  // The folder is per user id, and it is under /dev/shm only when that exists as a directory, so
  // file work stays in memory where possible.
  const std::string base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  return base + "/tavoro_bench_import_" + std::to_string(getuid()) + "/";
}

// Files go 500 to a folder: track 1234 gives "d2\song1234.wav", so 10,000 tracks fill d0 through
// d19.
std::string RelativeLine(int i) { return "d" + std::to_string(i / 500) + "\\song" + std::to_string(i) + ".wav"; }

void MakeFixture() {
  // Clearing first keeps copy_file from failing on a file left by an earlier run.
  std::filesystem::remove_all(Root());
  std::filesystem::create_directories(Root() + "SongList");
  const std::string wav = std::string(TAVORO_TEST_DATA) + kWavFixture;
  std::ofstream list(Root() + "lists.m3u", std::ios::binary);
  list << "#EXTM3U\r\n";
  for (int i = 0; i < kTracks; ++i) {
    std::string path = Root() + RelativeLine(i);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(wav, path);
    // Each entry is an #EXTINF line followed by the path with the backslashes kept, both ending in
    // CRLF, while the files on disk use the '/' form made above.
    list << "#EXTINF:1,Artist " << i << " - Title " << i << "\r\n" << RelativeLine(i) << "\r\n";
  }
}

// Every line's file exists: the import asks only for the name and whether to overwrite.
class BenchImportUser : public organizer::TrackListImportUser {
 public:
  int added = 0;
  void ReportOpenFailure(const std::string&, const std::string&) override {}
  MissingAnswer AskMissing(const std::string&) override { return MissingAnswer::kAbort; }
  std::optional<std::string> SearchForTrack(const std::string&, const std::string&) override { return std::nullopt; }
  bool AskContinueWithoutTrack() override { return false; }
  // Only the last count reported is kept, so after a full import it equals the number of tracks
  // added.
  void OnTrackAdded(const std::string&, int count) override { added = count; }
  bool AskName(std::string& name) override {
    name = "Imported";
    return true;
  }
  bool AskOverwrite(const std::string&) override { return true; }
  void ReportSaveFailure(const std::string&) override {}
};

double Import(int& added) {
  const auto start = std::chrono::steady_clock::now();
  media::COrganizerSongList target;
  BenchImportUser user;
  const std::optional<std::string> saved = organizer::ImportTrackList(target, Root() + "lists.m3u", Root() + "SongList/", user);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // When ImportTrackList returns no saved path, the count is -1 whatever tracks were reported.
  added = saved ? user.added : -1;
  return ms;
}

double Peer(int& added) {
  const auto start = std::chrono::steady_clock::now();
  std::ifstream list(Root() + "lists.m3u", std::ios::binary);
  std::string out;
  added = 0;
  char head[4096];
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::replace(line.begin(), line.end(), '\\', '/');
    const std::string path = Root() + line;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) continue;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file that yields fewer than 44 bytes is left out of the peer's list and its count.
    if (got < 44) continue;
    out += "local|" + path + "\n";
    ++added;
  }
  const std::string target = Root() + "SongList/peer.txt";
  // Writing to a .new file and renaming it over the target mirrors the import's save-then-rename
  // step.
  std::ofstream(target + ".new", std::ios::binary) << out;
  std::rename((target + ".new").c_str(), target.c_str());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // With kRounds at 5 this is the third sorted value. For an even count it would be the upper of
  // the two middle values.
  return values[values.size() / 2];
}

}  // namespace

ImportFigures MeasureImport() {
  MakeFixture();
  std::vector<double> imports, peers;
  ImportFigures figures;
  for (int round = 0; round < kRounds; ++round) {
    // Each round overwrites the added counts, so the figures reflect the final round only.
    imports.push_back(Import(figures.importAdded));
    peers.push_back(Peer(figures.peerAdded));
  }
  figures.importMs = Median(imports);
  figures.peerMs = Median(peers);
  // The goal needs both the median time within kImportGoalMs and every track added. The peer's
  // count plays no part in it.
  figures.met = figures.importMs <= kImportGoalMs && figures.importAdded == kTracks;
  std::filesystem::remove_all(Root());
  return figures;
}

void PrintImport(const ImportFigures& figures) {
  std::printf("track-list import, %d lines of tracks (%d added; peer %d)\n", kTracks, figures.importAdded, figures.peerAdded);
  std::printf("  import %8.1f ms   (goal: <= %.0f ms) %s\n", figures.importMs, kImportGoalMs, figures.met ? "met" : "NOT MET");
  std::printf("  peer   %8.1f ms   (import / peer %.2fx)\n", figures.peerMs, figures.importMs / figures.peerMs);
}

}  // namespace benchimport

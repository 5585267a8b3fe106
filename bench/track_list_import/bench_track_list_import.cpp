// What a user waits for when importing an extended M3U of 10,000 tracks (relative lines with '\'
// separators, each after its #EXTINF line) into a track list, on tmpfs, in one run: the import
// (read, resolve, every file's texts read, the .qsl saved beside and renamed over the old one)
// beside a peer that reads the same lines with std::getline, resolves them the same way, reads
// the first 4 KB of every file and writes the paths to a file it renames into place. The two
// alternate, medians of 5 rounds. Goal: the import <= 1 s.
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

namespace {

constexpr int kTracks = 10000;
constexpr int kRounds = 5;
constexpr const char* kWavFixture = "/wav/sine_u8_mono_8000.wav";

std::string Root() {
  struct stat info;
  const std::string base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  return base + "/tavoro_bench_import_" + std::to_string(getuid()) + "/";
}

std::string RelativeLine(int i) { return "d" + std::to_string(i / 500) + "\\song" + std::to_string(i) + ".wav"; }

void MakeFixture() {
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
    if (got < 44) continue;
    out += "local|" + path + "\n";
    ++added;
  }
  const std::string target = Root() + "SongList/peer.txt";
  std::ofstream(target + ".new", std::ios::binary) << out;
  std::rename((target + ".new").c_str(), target.c_str());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  MakeFixture();
  std::vector<double> imports, peers;
  int importAdded = 0, peerAdded = 0;
  for (int round = 0; round < kRounds; ++round) {
    imports.push_back(Import(importAdded));
    peers.push_back(Peer(peerAdded));
  }
  const double import = Median(imports), peer = Median(peers);
  std::printf("track-list import, %d lines of tracks (%d added; peer %d)\n", kTracks, importAdded, peerAdded);
  std::printf("  import %8.1f ms   (goal: <= 1000 ms) %s\n", import, import <= 1000.0 && importAdded == kTracks ? "met" : "NOT MET");
  std::printf("  peer   %8.1f ms   (import / peer %.2fx)\n", peer, import / peer);
  std::filesystem::remove_all(Root());
  return import <= 1000.0 && importAdded == kTracks ? 0 : 1;
}

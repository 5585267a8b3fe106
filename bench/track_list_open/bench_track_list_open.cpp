// What a user waits for when opening a big track list, on tmpfs, in one run:
// - a list of 40,000 tracks saved while their drive was away (every entry titled "Missing File"),
//   opened once the files are back: the load reads the list and rebuilds every entry from its
//   file. Beside a peer that reads the same list file whole and the first 4 KB of every track.
// - a track-link document of 100,000 tracks (a locator and a title each), read and turned into
//   a list. Beside a peer that reads the same lines with std::getline and keeps each track's
//   lines as one text.
// The sides alternate, medians of 5 rounds. Goals: each open <= 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program_texts/program_texts.h"
#include "bench/catalogue/bench_scratch.h"
#include "foundation/user_texts.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/text_field.h"

namespace {

constexpr int kListTracks = 40000;
constexpr int kLinkTracks = 100000;
constexpr int kRounds = 5;
constexpr double kOpenGoalMs = 1000.0;
constexpr const char* kWavFixture = "/wav/sine_u8_mono_8000.wav";

std::string Root() { return catalogue_bench::ScratchRoot("tavoro_bench_list_open_"); }

std::string TrackPath(int i) { return Root() + "d" + std::to_string(i / 500) + "/song" + std::to_string(i) + ".wav"; }

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The tracks (hard links of one WAV), the list whose entries say "Missing File", and the link
// document. False when the fixture could not be made.
bool MakeFixture() {
  std::filesystem::remove_all(Root());
  std::filesystem::create_directories(Root());
  const std::string seed = Root() + "seed.wav";
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + kWavFixture, seed);
  for (int i = 0; i < kListTracks; ++i) {
    std::filesystem::create_directories(std::filesystem::path(TrackPath(i)).parent_path());
    std::filesystem::create_hard_link(seed, TrackPath(i));
  }
  const std::string missing = foundation::LoadUserText(foundation::kIdsMissingFile);
  media::CSongList list;
  for (int i = 0; i < kListTracks; ++i) {
    if (list.InsertPath(i, TrackPath(i)) != 0) return false;
    media::songlist_entry record;
    list.GetEntry(i, record);
    media::SetFieldText(record.title, missing);
    list.SetEntry(i, &record);
  }
  const std::string listPath = Root() + "away.qsl";
  if (list.Save(&listPath) != 0) return false;

  std::ofstream link(Root() + "tracks.qvl", std::ios::binary);
  link << "qvv://127.0.0.1:9/1/first\n<qvvl version=\"1.0\">\n<tracklist>\n";
  for (int i = 0; i < kLinkTracks; ++i)
    link << "<track>\n<url>qvv://127.0.0.1:9/" << i << "/song" << i << "</url>\n<title>Title " << i << "</title>\n</track>\n";
  link << "</tracklist>\n</qvvl>\n";
  return static_cast<bool>(link);
}

struct Side {
  double ms = 0;
  int tracks = 0;
};

Side OpenAwayList() {
  const auto start = Clock::now();
  media::CSongList list;
  list.Load(Root() + "away.qsl");
  const double ms = MsSince(start);
  const std::string missing = foundation::LoadUserText(foundation::kIdsMissingFile);
  int rebuilt = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry record;
    list.GetEntry(i, record);
    if (missing != record.title) ++rebuilt;
  }
  return {ms, rebuilt};
}

Side PeerAwayList() {
  const auto start = Clock::now();
  std::ifstream in(Root() + "away.qsl", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int read = 0;
  char head[4096];
  for (int i = 0; i < kListTracks; ++i) {
    FILE* file = std::fopen(TrackPath(i).c_str(), "rb");
    if (!file) continue;
    if (std::fread(head, 1, sizeof head, file) >= 44) ++read;
    std::fclose(file);
  }
  const double ms = MsSince(start);
  return {bytes.empty() ? 0.0 : ms, read};
}

Side OpenLinkDocument() {
  const auto start = Clock::now();
  media::CLaunchFile document;
  media::CSongList list;
  if (document.Read(Root() + "tracks.qvl")) list.LoadFromLinkFile(document);
  return {MsSince(start), list.GetCount()};
}

Side PeerLinkDocument() {
  const auto start = Clock::now();
  std::ifstream in(Root() + "tracks.qvl", std::ios::binary);
  std::vector<std::string> tracks;
  for (std::string line; std::getline(in, line);) {
    if (line == "<track>") {
      tracks.emplace_back("remote|");
    } else if (!tracks.empty() && line != "</track>") {
      tracks.back() += line;
    }
  }
  return {MsSince(start), static_cast<int>(tracks.size())};
}

struct Figures {
  Side open, peer;
};

Figures Alternate(const std::function<Side()>& open, const std::function<Side()>& peer) {
  std::vector<double> opens, peers;
  Figures figures;
  for (int round = 0; round < kRounds; ++round) {
    figures.open = open();
    opens.push_back(figures.open.ms);
    figures.peer = peer();
    peers.push_back(figures.peer.ms);
  }
  figures.open.ms = Median(opens);
  figures.peer.ms = Median(peers);
  return figures;
}

bool Print(const char* what, const Figures& f, int expected) {
  const bool met = f.open.ms <= kOpenGoalMs && f.open.tracks == expected;
  std::printf("%s (%d tracks; peer %d)\n", what, f.open.tracks, f.peer.tracks);
  std::printf("  open %8.1f ms   (goal: <= %.0f ms) %s\n", f.open.ms, kOpenGoalMs, met ? "met" : "NOT MET");
  std::printf("  peer %8.1f ms   (open / peer %.2fx)\n", f.peer.ms, f.open.ms / f.peer.ms);
  return met;
}

}  // namespace

int main() {
  app::InstallProgramTexts();
  if (!MakeFixture()) {
    std::fprintf(stderr, "track list open: the fixture could not be made in %s\n", Root().c_str());
    std::filesystem::remove_all(Root());
    return 1;
  }
  const Figures away = Alternate(OpenAwayList, PeerAwayList);
  const Figures link = Alternate(OpenLinkDocument, PeerLinkDocument);
  std::filesystem::remove_all(Root());
  const bool awayMet = Print("a list whose files came back", away, kListTracks);
  const bool linkMet = Print("a track-link document", link, kLinkTracks);
  return awayMet && linkMet ? 0 : 1;
}

// The catalogue over files of a real length, 4 minutes each, on tmpfs, in one run: 2,000 paths,
// a quarter each a constant bit rate MP3 without a header frame (128 kbit/s), one with lame's
// "Info" frame and ID3v2 and ID3v1 tags, a variable bit rate MP3 with a Xing frame, and a 16-bit
// stereo WAV file (hard links to one file of each kind, so that the run fits in memory). What a
// user waits for, beside a peer doing the least file work, the two alternating (median and spread
// of 7 rounds), with each line's goal:
//   add   `catalogue DIR add PATH...` into an empty pool, beside head -c 4096 of every file
//         (goal: add <= 2x);
//   list  `catalogue DIR list` of the loaded pool (every track's state shown), beside cat of
//         MASTER.QSI and stat of every path (goal: list <= 1.5x).
//   bench_catalogue_real_sized [FILES [ROUNDS]]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/catalogue/bench_scratch.h"
#include "bench/support/child_process.h"
#include "foundation/file_io.h"
#include "media/mp3_file_scanner.h"

namespace {

constexpr int kSeconds = 240;

std::string Root() { return catalogue_bench::ScratchRoot("tavoro_bench_catalogue_real_"); }
std::string Music() { return Root() + "music/"; }
std::string Loaded() { return Root() + "loaded/"; }
std::string Empty() { return Root() + "empty/"; }
std::string PathList() { return Root() + "paths.txt"; }

bool Run(const std::string& command) { return catalogue_bench::RunShell(command); }

bool RunCatalogue(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{CATALOGUE_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return benchsupport::ExitCode(benchsupport::Spawn(words)) == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutBe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// An MP3 fixture lengthened to kSeconds: its audio frames (behind a header frame, when it has
// one) repeated, its tags kept, and the header frame's counts of frames and bytes made to match.
std::string Lengthened(const std::string& fixture, double fixtureSeconds, bool headerFrame) {
  const std::string bytes = ReadAll(std::string(TAVORO_TEST_DATA) + "/mp3file/" + fixture);
  foundation::CFileIO file;
  if (file.Open(std::string(TAVORO_TEST_DATA) + "/mp3file/" + fixture, foundation::CFileIO::kModeRead) != 0) return {};
  media::CMp3FileInfo info;
  media::CMp3FileScanner scanner(&file);
  if (!scanner.GetInfo(info) || !info.found) return {};
  const size_t header = headerFrame ? static_cast<size_t>(info.firstHeader.FrameLength()) : 0;
  const size_t audioStart = info.firstFrameOffset + header;
  const std::string audio = bytes.substr(audioStart, info.audioEnd - audioStart);
  const int copies = static_cast<int>(kSeconds / fixtureSeconds) + 1;
  std::string out = bytes.substr(0, audioStart);
  for (int i = 0; i < copies; ++i) out += audio;
  out += bytes.substr(info.audioEnd);
  if (headerFrame) {
    const size_t xing = out.find("Xing", info.firstFrameOffset), infoTag = out.find("Info", info.firstFrameOffset);
    const size_t tag = std::min(xing, infoTag);
    if (tag == std::string::npos || tag > audioStart) return {};
    const uint32_t flags = static_cast<uint32_t>(static_cast<uint8_t>(out[tag + 7]));
    const uint32_t frames = (static_cast<uint32_t>(static_cast<uint8_t>(out[tag + 8])) << 24) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(out[tag + 9])) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(out[tag + 10])) << 8) |
                            static_cast<uint8_t>(out[tag + 11]);
    if (flags & 1) PutBe32(out, tag + 8, frames * static_cast<uint32_t>(copies));
    if (flags & 2) PutBe32(out, tag + 12, static_cast<uint32_t>(header + audio.size() * static_cast<size_t>(copies)));
  }
  return out;
}

std::string WaveFile() {
  const uint32_t dataBytes = uint32_t{44100} * 4 * kSeconds;
  std::string bytes = "RIFF";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) bytes += static_cast<char>(v >> (8 * i)); };
  u32(36 + dataBytes);
  bytes += "WAVEfmt ";
  u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
  bytes += "data";
  u32(dataBytes);
  bytes.resize(bytes.size() + dataBytes, '\x11');
  return bytes;
}

const char* const kKinds[] = {"cbr.mp3", "info.mp3", "xing.mp3", "wave.wav"};

std::string PathOf(int i) { return Music() + "d" + std::to_string(i / 250) + "/song" + std::to_string(i) + "_" + kKinds[i % 4]; }

bool Prepare(int files) {
  Run("rm -rf '" + Root() + "' && mkdir -p '" + Music() + "'");
  const std::string sources[] = {Lengthened("cbr_m1_44k_128.mp3", 152064.0 / 44100, false),
                                 Lengthened("long_cbr_lame_info_tags.mp3", 442368.0 / 44100, true),
                                 Lengthened("long_vbr_lame_xing.mp3", 442368.0 / 44100, true), WaveFile()};
  for (int k = 0; k < 4; ++k) {
    if (sources[k].empty()) return false;
    std::ofstream(Root() + kKinds[k], std::ios::binary) << sources[k];
  }
  std::ofstream list(PathList());
  for (int i = 0; i < files; ++i) {
    const std::string path = PathOf(i);
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    if (link((Root() + kKinds[i % 4]).c_str(), path.c_str()) != 0) return false;
    list << path << '\n';
  }
  return true;
}

std::vector<std::string> AddArguments(const std::string& folder, int files) {
  std::vector<std::string> arguments{folder, "add"};
  for (int i = 0; i < files; ++i) arguments.push_back(PathOf(i));
  return arguments;
}

using Clock = std::chrono::steady_clock;

// Seconds the command takes.
template <typename Command>
double Timed(Command command) {
  const Clock::time_point start = Clock::now();
  if (!command()) std::printf("a run failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Spread {
  double median, low, high;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void PrintLine(const char* what, const char* ours, Spread us, const char* theirs, Spread peer, double goal) {
  const double ratio = us.median / peer.median;
  std::printf("%-5s %s %7.3f s (%.3f-%.3f)   %s %7.3f s (%.3f-%.3f)   ratio %.2f (goal <= %.1f): %s\n", what, ours,
              us.median, us.low, us.high, theirs, peer.median, peer.low, peer.high, ratio, goal,
              ratio <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::max(4, std::atoi(argv[1])) : 2000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setenv("TAVORO_REGISTRY_DIR", (Root() + "registry").c_str(), 1);
  if (!Prepare(files)) {
    std::printf("setup failed\n");
    return 1;
  }
  const std::vector<std::string> empty = AddArguments(Empty(), files);
  if (!RunCatalogue(AddArguments(Loaded(), files))) {
    std::printf("catalogue add failed\n");
    return 1;
  }
  const std::string head = "xargs -d '\\n' head -q -c 4096 <'" + PathList() + "' >/dev/null";
  const std::string stat = "cat '" + Loaded() + "MASTER.QSI' >/dev/null && xargs -d '\\n' stat -c %s <'" + PathList() + "' >/dev/null";
  std::vector<double> adds, heads, lists, stats;
  for (int round = 0; round < rounds; ++round) {
    Run("rm -rf '" + Empty() + "'");
    // The two sides take turns at going first.
    if (round % 2 == 0) {
      adds.push_back(Timed([&] { return RunCatalogue(empty); }));
      heads.push_back(Timed([&] { return Run(head); }));
      lists.push_back(Timed([&] { return RunCatalogue({Loaded(), "list"}); }));
      stats.push_back(Timed([&] { return Run(stat); }));
    } else {
      heads.push_back(Timed([&] { return Run(head); }));
      adds.push_back(Timed([&] { return RunCatalogue(empty); }));
      stats.push_back(Timed([&] { return Run(stat); }));
      lists.push_back(Timed([&] { return RunCatalogue({Loaded(), "list"}); }));
    }
  }
  std::printf("%d files of %d s (MP3 CBR, MP3 CBR with Info and tags, MP3 VBR with Xing, WAV), %d rounds\n", files, kSeconds,
              rounds);
  PrintLine("add", "catalogue add", SpreadOf(adds), "head -c 4096 of each", SpreadOf(heads), 2.0);
  PrintLine("list", "catalogue list", SpreadOf(lists), "cat MASTER.QSI + stat of each", SpreadOf(stats), 1.5);
  Run("rm -rf '" + Root() + "'");
  return 0;
}

// Writing a whole CD through CCDRDEVICE as the recorder does: 74 minutes of audio (783,216,000
// bytes) in 58,800-byte chunks to a simulated Plextor PX-W8220T at its top speed 8x, whose
// buffer drains at 8 x 176,400 B/s x the time scale 8 (about 70 s). Beside it a peer writes the
// same bytes straight to a file, the least the data's way to disk costs.
// Goals: the writing thread's CPU time under 3 % of the wall time (the simulated drive's thread
// stands in for the recorder's hardware and is reported apart); the wall time within 2 % of the
// rate's physical limit (bytes / drain rate).
//   cdr_write [--minutes N]   (default 74; fewer for a quick look)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cdrdevice/cdr_device.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBytesPerMinute = 60.0 * 75 * 2352;
constexpr double kSpeed = 8, kTimeScale = 8, kSingleSpeed = 176400;

// CPU seconds of the calling thread (RUSAGE_THREAD) or of the whole process, whose simulated
// drive stands in for the recorder's own hardware.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Measure {
  double wall = 0, cpu = 0, processCpu = 0;
};

template <typename Work>
Measure Measured(Work work) {
  const double cpu = CpuSeconds(RUSAGE_THREAD), processCpu = CpuSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  if (!work()) return {-1, -1, -1};
  return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds(RUSAGE_THREAD) - cpu,
          CpuSeconds(RUSAGE_SELF) - processCpu};
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 74;
  if (argc == 3 && std::strcmp(argv[1], "--minutes") == 0) minutes = std::atof(argv[2]);
  if (minutes <= 0 || minutes > 80) {
    std::fprintf(stderr, "usage: cdr_write [--minutes N]   (N from 0 to 80)\n");
    return 2;
  }
  const auto bytes = static_cast<uint64_t>(minutes * kBytesPerMinute);
  char folder[] = "/tmp/tavoro-cdr-write-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::ofstream(std::string(folder) + "/medium") << "time-scale 8\n";
  setenv("TAVORO_ASPI", (std::string("sim:PlextorPX-W8220T:") + folder).c_str(), 1);

  std::vector<unsigned char> chunk(58800);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 31 + 7);
  int status = 0;
  Measure dravik;
  {
    CCDRDEVICE device;
    dravik = Measured([&] {
      if (!device.init(nullptr) || !device.setWrtSpeed(8) || !device.enableSimWrtMode(0)) return false;
      char noIsrc[12] = {0x40};
      if (!device.setISRCcode(noIsrc) || !device.enableWriteTAOMode()) return false;
      for (uint64_t left = bytes; left > 0;) {
        const auto length = static_cast<unsigned long>(left < chunk.size() ? left : chunk.size());
        left -= length;
        if (!device.writeToCurrentTrack(chunk.data(), length, left == 0)) return false;
      }
      return device.finishWriteToCurrentTrack() == 1;
    });
    if (dravik.wall < 0) {
      std::fprintf(stderr, "cdr_write: the write failed (device code %d); the drive's disc:\n%s", device.getErrorInfo(),
                   [&] {
                     std::ifstream cue(std::string(folder) + "/disc.cue");
                     return std::string(std::istreambuf_iterator<char>(cue), {});
                   }().c_str());
      status = 1;
    }
  }
  const std::string peerPath = std::string(folder) + "/peer.cdda";
  const Measure peer = Measured([&] {
    std::FILE* file = std::fopen(peerPath.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (uint64_t left = bytes; left > 0 && ok;) {
      const size_t length = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
      left -= length;
      ok = std::fwrite(chunk.data(), 1, length, file) == length && std::fflush(file) == 0;
    }
    return std::fclose(file) == 0 && ok;
  });
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (status) return status;

  const double limit = static_cast<double>(bytes) / (kSpeed * kSingleSpeed * kTimeScale);
  const double cpuShare = 100.0 * dravik.cpu / dravik.wall;
  const double overLimit = 100.0 * (dravik.wall - limit) / limit;
  std::printf("bytes %llu\n", static_cast<unsigned long long>(bytes));
  std::printf("dravik   wall %.2f s  cpu %.2f s (%.2f %% of wall) on the writing thread; %.2f s with the simulated drive\n",
              dravik.wall, dravik.cpu, cpuShare, dravik.processCpu);
  std::printf("limit    wall %.2f s (8x at time scale 8)  dravik over it by %.2f %%\n", limit, overLimit);
  std::printf("peer     wall %.2f s  cpu %.2f s (the same bytes straight to a file)\n", peer.wall, peer.cpu);
  const bool met = cpuShare < 3.0 && overLimit >= 0 && overLimit < 2.0;
  std::printf("goals %s\n", met ? "met" : "missed");
  return met ? 0 : 3;
}

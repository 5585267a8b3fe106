// Recording a 74-minute list of MP3 files as the user does, through burnlist (the player's
// recorder path) onto a simulated PX-W8220T at 8x whose buffer drains at 8 x 176,400 B/s x the
// time scale 8. Beside it, mediaconv converts the same files with the same chains, the least the
// conversion costs.
// Goals: no underrun; the write phases within 1.05 x bytes / (64 x 176,400 B/s); the conversion
// phases within 1.1 x mediaconv's time; the whole process below 3 % of a core while it waits on
// the drive. The phases are told apart by the drive's command log (a track's first WRITE to its
// CLOSE TRACK); the process's CPU time is read from /proc at each change of phase, less the time
// of the simulated drive's thread, which stands in for the hardware.
//   cd_record [--minutes N]   (default 74; fewer for a quick look)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/child_cpu.h"
#include "bench/support/child_process.h"
#include "bench/support/write_phases.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "platform/aspi/sim_backend.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kCdBytesPerSecond = 176400;
constexpr double kEffectiveSpeed = 8 * 8;  // speed x time scale
// The MP3 of the fixtures (3.456 s at 128 kbit/s), repeated into songs of about 2.5 minutes.
constexpr int kCopiesPerSong = 43;
constexpr double kFixtureSeconds = 3.456125;
constexpr int kPollMs = 10;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpu(pid_t pid) { return benchsupport::ProcessCpu(pid); }

// CPU seconds of the simulated drive's worker thread: the drive stands in for hardware, so its
// time is no cost of the program under measurement.
double DriveCpu(pid_t pid) { return benchsupport::NamedThreadCpu(pid, aspi::kSimWorkerThreadName); }

}  // namespace

int main(int argc, char** argv) {
  double minutes = 74;
  if (argc == 3 && std::strcmp(argv[1], "--minutes") == 0) minutes = std::atof(argv[2]);
  if (minutes <= 0 || minutes > 74) {
    std::fprintf(stderr, "usage: cd_record [--minutes N]   (N from 0 to 74)\n");
    return 2;
  }
  char folderName[] = "/tmp/tavoro-cd-record-XXXXXX";
  if (!mkdtemp(folderName)) return 1;
  const std::string folder = std::string(folderName) + "/";
  const std::string bin = benchsupport::ProgramFolder();

  // The list: as many songs as fit the minutes, each counted 4 s longer on the disc.
  const std::string fixture = std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3";
  std::ifstream in(fixture, std::ios::binary);
  const std::string frames((std::istreambuf_iterator<char>(in)), {});
  const double songSeconds = kCopiesPerSong * kFixtureSeconds;
  const int songs = std::max(1, static_cast<int>(minutes * 60 / (songSeconds + 4)));
  std::vector<std::string> files;
  for (int i = 0; i < songs; ++i) {
    files.push_back(folder + "song" + std::to_string(i) + ".mp3");
    std::ofstream out(files.back(), std::ios::binary);
    for (int k = 0; k < kCopiesPerSong; ++k) out << frames;
  }

  // The peer: the same chains, file by file.
  double peerCpu = ChildrenCpu();
  auto start = Clock::now();
  for (const auto& file : files) {
    const std::string image = folder + "peer.wav";
    if (benchsupport::ExitCode(benchsupport::Spawn({bin + "mediaconv", file, image})) != 0) return 1;
    std::filesystem::remove(image);
  }
  const double peerWall = Seconds(start);
  peerCpu = ChildrenCpu() - peerCpu;

  // The recording, with the drive's speeds counted as tested.
  const std::string image = folder + "image";
  std::filesystem::create_directory(image);
  std::filesystem::create_directory(folder + "tmp");
  std::ofstream(image + "/medium") << "time-scale 8\n";
  setenv("TAVORO_REGISTRY_DIR", folder.c_str(), 1);
  CAppProfile::Program().WriteProfileIntFlush(kSettingsSection, cdrecord::kMaxSpeedTestedEntry, 64, true);
  setenv("TAVORO_ASPI", ("sim:PlextorPX-W8220T:" + image).c_str(), 1);
  setenv("TMPDIR", (folder + "tmp").c_str(), 1);
  std::vector<std::string> words{bin + "burnlist"};
  words.insert(words.end(), files.begin(), files.end());
  start = Clock::now();
  const pid_t pid = benchsupport::Spawn(words);
  if (pid < 0) return 1;

  // Follows the drive's command log through the write phases.
  double writeWall = 0, writeCpu = 0, phaseCpu = 0, driveCpu = 0, phaseDriveCpu = 0;
  Clock::time_point phaseStart;
  const int status = benchsupport::FollowWritePhases(
      pid, image + "/commands.log", kPollMs,
      [&] {
        phaseStart = Clock::now();
        phaseCpu = ProcessCpu(pid);
        phaseDriveCpu = DriveCpu(pid);
      },
      [&] {
        writeWall += Seconds(phaseStart);
        const double drive = DriveCpu(pid) - phaseDriveCpu;
        writeCpu += ProcessCpu(pid) - phaseCpu - drive;
        driveCpu += drive;
      });
  const double wall = Seconds(start);
  std::ifstream cueFile(image + "/disc.cue");
  const std::string cue((std::istreambuf_iterator<char>(cueFile)), {});
  uint64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(image))
    if (entry.path().extension() == ".cdda") bytes += entry.file_size();

  const double writeBound = static_cast<double>(bytes) / (kEffectiveSpeed * kCdBytesPerSecond);
  const double convertWall = wall - writeWall;
  std::printf("list              %d songs, %.1f minutes, %llu bytes on the disc\n", songs, songs * songSeconds / 60,
              static_cast<unsigned long long>(bytes));
  std::printf("burnlist          exit %d, %s\n", status, cue.find("DAMAGED") == std::string::npos ? "no underrun" : "UNDERRUN");
  for (size_t at = cue.find("DAMAGED"); at != std::string::npos; at = cue.find("DAMAGED", at + 1)) {
    const size_t track = cue.rfind("TRACK ", at);
    std::printf("                  track %s cut\n", cue.substr(track + 6, 2).c_str());
  }
  std::printf("write phases      %.2f s   goal <= %.2f s (1.05 x %.2f s)   %s\n", writeWall, 1.05 * writeBound, writeBound,
              writeWall <= 1.05 * writeBound ? "met" : "MISSED");
  std::printf("conversion        %.2f s   mediaconv %.2f s (cpu %.2f s)   goal <= 1.1 x   %s\n", convertWall, peerWall, peerCpu,
              convertWall <= 1.1 * peerWall ? "met" : "MISSED");
  const double share = writeWall > 0 ? 100 * writeCpu / writeWall : 0;
  const double driveShare = writeWall > 0 ? 100 * driveCpu / writeWall : 0;
  std::printf("cpu while writing %.2f %% of a core (the simulated drive's %.2f %% apart)   goal < 3 %%   %s\n", share,
              driveShare, share < 3 ? "met" : "MISSED");
  std::filesystem::remove_all(folder);
  return status == 0 ? 0 : 1;
}

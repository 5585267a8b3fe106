// The user-interface thread while a disc is written: burnlist records a 10-minute WAV file onto a
// simulated YAMAHA CRW4260 at 4x (buffer draining at 4 x 176,400 B/s x the time scale 16), with
// its progress dialog watching the write (the 100 ms progress timer, the 500 ms blink of a
// simulated write). Beside it, in the same run, the whole process's CPU time over the same write:
// the writing itself, the peer the dialog's share is weighed against.
// Goal: the user-interface thread (the process's first thread) at most 1 % of one core over the
// write phase, one core being the physical limit of a thread. The write phase runs from the
// drive's first WRITE (2a) to its CLOSE TRACK (5b) in the drive's command log.
//   record_ui [--minutes N]   (default 10)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/child_cpu.h"
#include "bench/support/cd_wav_file.h"
#include "bench/support/child_process.h"
#include "bench/support/write_phases.h"
#include "cdrecord/recorder_settings.h"
#include "foundation/app_profile.h"
#include "platform/aspi/sim_backend.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollMs = 20;
constexpr double kGoalPercent = 1.0;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  int minutes = 10;
  if (argc == 3 && std::strcmp(argv[1], "--minutes") == 0) minutes = std::max(1, std::atoi(argv[2]));
  const std::string bin = benchsupport::ProgramFolder();
  char pattern[] = "/tmp/record-ui-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = std::string(pattern) + "/";
  const std::string wav = folder + "song.wav";
  if (!benchsupport::WriteCdWav(wav, minutes * 60)) return 1;

  const std::string image = folder + "image";
  std::filesystem::create_directories(image);
  std::filesystem::create_directories(folder + "tmp");
  std::filesystem::create_directories(folder + "run");
  std::filesystem::permissions(folder + "run", std::filesystem::perms::owner_all);
  std::ofstream(image + "/medium") << "time-scale 16\n";
  setenv("TAVORO_REGISTRY_DIR", folder.c_str(), 1);
  // The speeds count as tested and writing is simulated, so the dialog blinks as well.
  CAppProfile::Program().WriteProfileIntFlush(kSettingsSection, cdrecord::kMaxSpeedTestedEntry, 64, true);
  CAppProfile::Program().WriteProfileIntFlush(kSettingsSection, kCdrSimWriteSetting, 1, true);
  setenv("TAVORO_ASPI", ("sim:YamahaCRW4260:" + image).c_str(), 1);
  setenv("TMPDIR", (folder + "tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder + "run").c_str(), 1);
  const Clock::time_point start = Clock::now();
  const pid_t pid = benchsupport::Spawn({bin + "burnlist", wav});
  if (pid < 0) return 1;

  double writeWall = 0, uiCpu = 0, processCpu = 0, driveCpu = 0;
  double uiAtStart = 0, processAtStart = 0, driveAtStart = 0;
  Clock::time_point phaseStart;
  const int status = benchsupport::FollowWritePhases(
      pid, image + "/commands.log", kPollMs,
      [&] {
        phaseStart = Clock::now();
        uiAtStart = benchsupport::MainThreadCpu(pid);
        processAtStart = benchsupport::ProcessCpu(pid);
        driveAtStart = benchsupport::NamedThreadCpu(pid, aspi::kSimWorkerThreadName);
      },
      [&] {
        writeWall += Seconds(phaseStart);
        uiCpu += benchsupport::MainThreadCpu(pid) - uiAtStart;
        const double drive = benchsupport::NamedThreadCpu(pid, aspi::kSimWorkerThreadName) - driveAtStart;
        processCpu += benchsupport::ProcessCpu(pid) - processAtStart - drive;
        driveCpu += drive;
      });
  const double wall = Seconds(start);
  const double uiShare = writeWall > 0 ? 100 * uiCpu / writeWall : 0;
  const double processShare = writeWall > 0 ? 100 * processCpu / writeWall : 0;
  std::printf("song              %d minutes, burnlist exit %d, %.2f s in all\n", minutes, status, wall);
  std::printf("write phase       %.2f s\n", writeWall);
  std::printf("whole process     %.3f s cpu, %.2f %% of a core (the simulated drive's %.3f s apart)\n", processCpu, processShare,
              driveCpu);
  std::printf("ui thread         %.3f s cpu, %.2f %% of a core   goal <= %.0f %%   %s\n", uiCpu, uiShare, kGoalPercent,
              writeWall > 0 && uiShare <= kGoalPercent ? "met" : "MISSED");
  std::filesystem::remove_all(folder);
  return status == 0 && writeWall > 0 ? 0 : 1;
}

/*
 * Runs the cdrburn program against simulated busses, chosen through TAVORO_ASPI or its --sim
 * argument, and compares its output lines and exit status with each row of a table.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrdevice/cdrburn_run.h"
#include "support/registry_sandbox.h"

namespace {

using dravtest::Cdrburn;
using dravtest::CdrburnRun;

// DIR, whether inside aspi or as a whole argument, is replaced by the folder made for the run
// before cdrburn starts.
struct BusCase {
  std::string aspi;  // "DIR" stands for an image folder
  std::vector<std::string> arguments;
  std::vector<std::string> lines;
  int exitCode;
};

TEST(Cdrburn, ListsAndSelectsRecordersOfSimulatedBusses) {
  testsupport::TempFolder folder;
  const std::string dir = folder.Path() + "img";
  std::filesystem::create_directory(dir);
  const std::string hp = "HP      CD-Writer+ 8100";
  const std::string plextor = "PLEXTOR CD-R   PX-W8220T";
  // Without --device the rows expect the last listed recorder to be selected; a name with a
  // trailing space matches none and exits 1, ModernMMC is never listed, and an unknown option
  // prints nothing and exits 2.
  const BusCase cases[] = {
      {"", {"--sim", "HP8100", "DIR", "--list"}, {"scsi-device-present 1", "device 0 " + hp, "selected " + hp}, 0},
      {"sim:HP8100@0.0:DIR;PlextorPX-W8220T@2.4:DIR;ModernMMC@1.0:DIR",
       {"--list"},
       {"scsi-device-present 1", "device 0 " + hp, "device 1 " + plextor, "selected " + plextor},
       0},
      {"sim:HP8100@0.0:DIR;PlextorPX-W8220T@2.4:DIR",
       {"--device", hp, "--list"},
       {"scsi-device-present 1", "device 0 " + hp, "device 1 " + plextor, "selected " + hp},
       0},
      {"sim:HP8100@0.0:DIR", {"--device", hp + " ", "--list"}, {"scsi-device-present 1", "device 0 " + hp, "selected none"}, 1},
      {"", {"--sim", "ModernMMC", "DIR", "--list"}, {"scsi-device-present 1", "selected none"}, 1},
      {"none", {"--list"}, {"scsi-device-present 0", "selected none"}, 1},
      {"sg:" + folder.Path() + "no-sysfs", {"--list"}, {"scsi-device-present 0", "selected none"}, 1},
      {"none", {"--lst"}, {}, 2},
  };
  for (const auto& c : cases) {
    std::string aspi = c.aspi;
    // Every occurrence is replaced, since one bus string can name the folder for several
    // positions.
    for (size_t at; (at = aspi.find("DIR")) != std::string::npos;) aspi.replace(at, 3, dir);
    std::vector<std::string> arguments = c.arguments;
    for (auto& argument : arguments)
      if (argument == "DIR") argument = dir;
    // An empty aspi column runs with TAVORO_ASPI set to "none", so only --sim supplies the drive.
    const CdrburnRun run = Cdrburn(aspi.empty() ? "none" : aspi.c_str(), arguments);
    EXPECT_EQ(run.lines, c.lines) << c.aspi << " " << c.arguments[0];
    EXPECT_EQ(run.exitCode, c.exitCode) << c.aspi << " " << c.arguments[0];
  }
  // Cdrburn leaves the variable set, so it is removed here to keep it from later tests in the
  // process.
  unsetenv("TAVORO_ASPI");
}

}  // namespace

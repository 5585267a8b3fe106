// The families that wait for the drive to become ready (Yamaha and Plextor) repeat TEST UNIT READY
// only while the drive says it is becoming ready or reports a unit attention.
#include <gtest/gtest.h>

#include <vector>

#include "cdrdevice/drive_families.h"
#include "cdrdevice/scripted_bus.h"

namespace {

struct Sense {
  uint8_t key, asc;
};

struct Case {
  const char* name;
  std::vector<Sense> notReady;  // the answers to TEST UNIT READY before good status
  bool readyAtLast;             // good status after them; else the last answer repeats
  int result;
  int testUnitReadies;
};

TEST(ReadyWait, RepeatsOnlyWhileTheDriveBecomesReady) {
  const Case cases[] = {
      {"ready at once", {}, true, 1, 1},
      {"becoming ready, then a unit attention", {{2, 0x04}, {2, 0x04}, {6, 0x28}}, true, 1, 4},
      {"no disc", {{2, 0x3A}}, false, 0, 1},
      {"a hardware error", {{4, 0x44}}, false, 0, 1},
  };
  for (const Case& c : cases) {
    dravtest::ScriptedBus bus;
    dravtest::InstalledBus installed(bus);
    ASSERT_TRUE(installed.Installed());
    int readies = 0;
    bus.AddPosition(0, 0, [&](aspi::Command& command) {
      aspi::Outcome outcome;
      if (command.cdb[0] == 0x00) {
        const size_t turn = static_cast<size_t>(readies++);
        if (turn < c.notReady.size()) return aspi::CheckCondition(c.notReady[turn].key, c.notReady[turn].asc, 0);
        if (!c.readyAtLast) return aspi::CheckCondition(c.notReady.back().key, c.notReady.back().asc, 0);
      }
      if (command.cdb[0] == 0x52 && command.data.size() >= 28) {
        command.data[11] = 150;  // the next track starts at block 150
        outcome.bytesMoved = 28;
      }
      return outcome;
    });
    dravik::CCdrYamaha yamaha(0, 0);
    EXPECT_EQ(yamaha.enableWriteTAOMode(), c.result) << c.name;
    EXPECT_EQ(readies, c.testUnitReadies) << c.name;
  }
}

}  // namespace

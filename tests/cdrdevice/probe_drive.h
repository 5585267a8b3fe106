#pragma once
// Test helper: a drive of a real family that sends any command through the base machinery and
// records the resets it is asked for.
#include <initializer_list>
#include <vector>

#include "cdrdevice/drive_families.h"

namespace dravtest {

class ProbeDrive : public dravik::CCdrHP8100 {
 public:
  using CCdrHP8100::CCdrHP8100;

  // 1 when the command completed without error.
  int Send(std::initializer_list<uint8_t> cdb, unsigned char* data, uint32_t length, int timeoutMs) {
    return ExecuteCommand(cdb, data, length, timeoutMs);
  }
  // The same through the polled path of this family's writes, on the object's request block.
  int SendPolledCommand(std::initializer_list<uint8_t> cdb, unsigned char* data, uint32_t length, int limitMs) {
    return SendPolled(Request(), dravik::Cdb(static_cast<uint8_t>(cdb.size()), cdb), data, length, limitMs);
  }
  uint8_t Status() { return aspi::LoadStatus(Request()->header); }

  // Records the status the previous command had when the reset came, then ejects.
  int reset(int eject) override {
    resets.push_back({eject, Status()});
    return Send({0x1B, 0, 0, 0, static_cast<uint8_t>(eject ? 2 : 3), 0}, nullptr, 0, 20000);
  }
  struct Reset {
    int eject;
    uint8_t statusBefore;
  };
  std::vector<Reset> resets;
};

}  // namespace dravtest

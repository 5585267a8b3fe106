#pragma once
// Test doubles on Dravik's side: a device whose drive object the test chooses, and a drive that
// records what the device asks of it.
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "cdrdevice/scsi_cdr.h"
#include "cdrdevice/caller_windows.h"

namespace dravtest {

class TestDevice : public CCDRDEVICE {
 public:
  dravik::CScsiCdr* Drive() const { return m_drive; }
  void Adopt(dravik::CScsiCdr* drive) {
    delete m_drive;
    m_drive = drive;
  }
  int Adapter() const { return m_hostAdapter; }
  int Target() const { return m_target; }
  const char* DisplayName() const { return m_displayName; }
};

// A drive that sends nothing and records the calls the device makes.
class RecordingDrive : public dravik::CScsiCdr {
 public:
  RecordingDrive() : CScsiCdr(0, 0) {}
  int getAllWrtSpeeds(int* factors) override { return ListSpeeds(factors, {1}); }
  unsigned long minWrtSize() override { return chunk; }
  int enableSimWrtMode(int on) override {
    simCalls.push_back(on);
    return enableResult;
  }
  int enableWriteTAOMode() override {
    ++taoCalls;
    return 1;
  }
  int writeToCurrentTrack(unsigned char* data, unsigned long length, int last) override {
    writes.push_back({length, last, data[0]});
    if (static_cast<int>(writes.size()) > failWritesAfter) {
      m_lastError = 7;
      return 0;
    }
    return 1;
  }
  int finishWriteToCurrentTrack() override {
    ++finishCalls;
    return finishResult;
  }
  int reset(int eject) override {
    resets.push_back(eject);
    return 1;
  }

  struct Write {
    unsigned long length;
    int last;
    unsigned char firstByte;
  };
  unsigned long chunk = dravik::kChunkBytes;
  int enableResult = 1;
  int finishResult = 1;
  int failWritesAfter = 1 << 30;
  std::vector<int> simCalls;
  int taoCalls = 0;
  std::vector<Write> writes;
  int finishCalls = 0;
  std::vector<int> resets;
};

}  // namespace dravtest

#pragma once
// Test doubles on Dravik's side: a device whose drive object the test chooses, a drive that
// records what the device asks of it, and the window messages Dravik sends and dispatches.
#include <deque>
#include <functional>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "cdrdevice/scsi_cdr.h"
#include "cdrdevice/window_messages.h"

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

// Messages sent to windows, and messages posted to the test thread that Dravik dispatches.
struct SentMessage {
  dravik::WindowHandle window;
  unsigned message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const SentMessage&) const = default;
};

class TestMessages {
 public:
  TestMessages() { dravik::SetMessageHooks({&Send, &DispatchOne}); }
  ~TestMessages() {
    dravik::SetMessageHooks({});
    Sent().clear();
    Posted().clear();
  }
  static std::vector<SentMessage>& Sent() {
    static std::vector<SentMessage> sent;
    return sent;
  }
  static std::deque<std::function<void()>>& Posted() {
    static std::deque<std::function<void()>> posted;
    return posted;
  }

 private:
  static void Send(dravik::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    Sent().push_back({window, message, wParam, lParam});
  }
  static bool DispatchOne() {
    if (Posted().empty()) return false;
    auto handler = std::move(Posted().front());
    Posted().pop_front();
    handler();
    return true;
  }
};

}  // namespace dravtest

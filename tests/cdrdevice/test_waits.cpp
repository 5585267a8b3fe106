/*
 * Checks how a simulated drive's command waits interact with the message loop of the calling
 * thread. The fixture writes the medium file and sets TAVORO_ASPI, and this must happen before any
 * ProbeDrive is constructed. Post queues a handler and sends its vector index as wParam, and the
 * TestWindow callback runs that handler when the wait dispatches the message. Each test sends
 * commands with a timeout in milliseconds, where -1 means no limit. It then checks the return
 * value, the timing, the drive status and the command log written into the folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "cdrdevice/drive_doubles.h"
#include "cdrdevice/test_window.h"
#include "cdrdevice/probe_drive.h"
#include "platform/window_messages.h"
#include "support/registry_sandbox.h"

namespace {

using dravtest::ProbeDrive;
using dravtest::TestDevice;
using dravtest::TestWindow;
using Clock = std::chrono::steady_clock;

// One simulated HP 8100 at 0.0 whose medium file holds the given lines; the transport reads
// TAVORO_ASPI when the first drive object loads it.
class SimulatedDrive : public ::testing::Test {
 protected:
  void UseMedium(const std::string& medium) {
    // The folder path already ends with a separator, so the medium file lands directly inside it.
    std::ofstream(m_folder.Path() + "medium") << medium;
    // The last argument, 1, overwrites any value left by an earlier test in the same process.
    setenv("TAVORO_ASPI", ("sim:HP8100:" + m_folder.Path()).c_str(), 1);
  }
  std::string Log() const {
    std::ifstream in(m_folder.Path() + "commands.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Posts a message to a window of this thread that runs handler when it is dispatched.
  void Post(std::function<void()> handler) {
    // Handlers are never removed, so every index already posted stays valid for the whole test.
    m_handlers.push_back(std::move(handler));
    platform::PostMessage(m_window.Handle(), kRunHandler, m_handlers.size() - 1, 0);
  }
  static constexpr platform::UINT kRunHandler = platform::WM_APP + 1;

  testsupport::TempFolder m_folder;
  std::vector<std::function<void()>> m_handlers;
  // This member is declared after m_handlers, so it is constructed later and destroyed first.
  TestWindow m_window{[this](platform::UINT message) {
    // TestWindow appends the message to received before it calls this function, so back() is the
    // message being dispatched now.
    if (message == kRunHandler) m_handlers[m_window.received.back().wParam]();
  }};
};

long MillisecondsSince(Clock::time_point start) {
  // The count is truncated to whole milliseconds.
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST_F(SimulatedDrive, AnUnlimitedWaitDispatchesOneMessagePerSlice) {
  UseMedium("delay 00 1200\n");
  ProbeDrive drive(0, 0);
  ASSERT_TRUE(drive.AspiReady());
  int dispatched = 0;
  // Six messages wait during a 1200 ms command. Seeing only two or three dispatched shows that the
  // wait dispatches one message per slice and does not drain the queue.
  for (int i = 0; i < 6; ++i) Post([&] { ++dispatched; });
  EXPECT_EQ(drive.Send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, -1), 1);
  EXPECT_GE(dispatched, 2);
  EXPECT_LE(dispatched, 3);
}

TEST_F(SimulatedDrive, AFiniteWaitThatRunsOutAbortsAndTheBufferStaysUntouched) {
  UseMedium("delay 12 800\n");
  ProbeDrive drive(0, 0);
  ASSERT_TRUE(drive.AspiReady());
  unsigned char canary[36];
  std::fill(std::begin(canary), std::end(canary), 0xC3);
  const auto start = Clock::now();
  // This is an INQUIRY with allocation length 0x20 (32) into the 36-byte canary, with a 200 ms
  // limit against the medium's 800 ms delay. A return of 0 means the command failed.
  EXPECT_EQ(drive.Send({0x12, 0, 0, 0, 32, 0}, canary, sizeof canary, 200), 0);
  EXPECT_LT(MillisecondsSince(start), 800);
  EXPECT_EQ(drive.Status(), aspi::kAborted);
  // The drive finishes the INQUIRY before this command; its reply goes nowhere.
  EXPECT_EQ(drive.Send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, -1), 1);
  // All 36 bytes still hold 0xC3, so the late INQUIRY data was never copied into the buffer.
  EXPECT_EQ(std::count(std::begin(canary), std::end(canary), 0xC3), 36);
  EXPECT_EQ(Log(), "0.0 cdb 12 00 00 00 20 00\n0.0 abort 12\n0.0 cdb 00 00 00 00 00 00\n");
}

TEST_F(SimulatedDrive, AResetFromAMessageHandlerFollowsTheOutstandingCommand) {
  UseMedium("delay 00 600\n");
  TestDevice device;
  // This is a raw new because the device takes ownership through Adopt.
  auto* drive = new ProbeDrive(0, 0);
  device.Adopt(drive);
  ASSERT_TRUE(drive->AspiReady());
  struct Case {
    const char* name;
    std::function<int()> send;
  };
  const Case cases[] = {
      {"a waited command", [&] { return drive->Send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, -1); }},
      // The family's writes go this way: a reset held during one must not wait for a later
      // waited command while more writes go out.
      {"a polled command", [&] { return drive->SendPolledCommand({0x00, 0, 0, 0, 0, 0}, nullptr, 0, 20000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(m_folder.Path() + "commands.log", std::ios::trunc);
    drive->resets.clear();
    // The value -5 marks a result the handler never set.
    int resetResult = -5, trackInfo = -5, tracks = -5, init = -5;
    Post([&] {
      trackInfo = device.readTrackInfo(1);
      tracks = device.getNumTrks();
      init = device.init(nullptr);
      resetResult = device.reset(1);
      EXPECT_TRUE(drive->resets.empty()) << "held, not sent";
    });
    EXPECT_EQ(c.send(), 0) << "the interrupted command fails";
    EXPECT_EQ(trackInfo, 0);
    EXPECT_EQ(tracks, -1);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(resetResult, 1);
    ASSERT_EQ(drive->resets.size(), 1u);
    EXPECT_EQ(drive->resets[0].eject, 1);
    // The reset still ran once after the command ended, and the log shows it as START STOP UNIT
    // with the eject bit.
    EXPECT_EQ(drive->resets[0].statusBefore, aspi::kCompleted) << "the reset came after the command ended";
    EXPECT_EQ(device.Drive(), drive);
    EXPECT_EQ(Log(), "0.0 cdb 00 00 00 00 00 00\n0.0 cdb 1b 00 00 00 02 00\n");
  }
}

TEST_F(SimulatedDrive, AFailedLoadRefusesCommandsAtOnce) {
  setenv("TAVORO_ASPI", "none", 1);
  ProbeDrive drive(0, 0);
  EXPECT_FALSE(drive.AspiReady());
  const auto start = Clock::now();
  EXPECT_EQ(drive.Send({0x00, 0, 0, 0, 0, 0}, nullptr, 0, 10000), 0);
  EXPECT_LT(MillisecondsSince(start), 5000) << "no wait for a command that went nowhere";
}

}  // namespace

/*
 * Tests the device class against a RecordingDrive handed to a TestDevice through Adopt, so no
 * command reaches a bus. Each test builds a device, adopts a fresh drive, sets the drive's result
 * fields, calls one device member and checks both its return value and what the drive recorded.
 * The speed tests read a file that WriteTestFile makes in a temporary folder, and one checks the
 * progress messages a TestWindow receives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cdrdevice/drive_doubles.h"
#include "cdrdevice/test_window.h"
#include "support/registry_sandbox.h"

namespace {

using dravtest::RecordingDrive;
using dravtest::TestDevice;
using dravtest::TestWindow;

// The file is filled with 0x01 bytes, so each recorded write's firstByte of 1 shows the data came
// from this file.
std::string WriteTestFile(const testsupport::TempFolder& folder, size_t bytes) {
  const std::string path = folder.Path() + "cdwrtst";
  std::ofstream(path, std::ios::binary) << std::string(bytes, '\x01');
  return path;
}

// With no drive adopted, every drive-backed member returns its failure value (-1 tracks, 0
// otherwise); scsiDevicePresent is only checked to be a flag, since its answer depends on the
// machine.
TEST(CdrDevice, WithoutADriveMembersFailAndTheFlagsStillAnswer) {
  TestDevice device;
  EXPECT_EQ(CCDRDEVICE::Instance(), &device);
  EXPECT_EQ(device.getNumTrks(), -1);
  EXPECT_EQ(device.minWrtSize(), 0u);
  EXPECT_EQ(device.getErrorInfo(), 0);
  EXPECT_EQ(device.simWriteOn(), 0);
  EXPECT_EQ(device.reset(1), 0);
  EXPECT_EQ(device.enableSimWrtMode(1), 0);
  int flags = 0, tracks = 0;
  EXPECT_EQ(device.getDiscInfo(&flags, &tracks, nullptr), 0);
  char path[] = "/nonexistent";
  EXPECT_EQ(device.testWrtOneTrack(path), 0);
  const int present = device.scsiDevicePresent();
  EXPECT_TRUE(present == 0 || present == 1);
}

// failWritesAfter 0 makes the first write fail and set error 7 on the drive; the device reports 7
// once, and the second read returns 0, so reading clears the code.
TEST(CdrDevice, ErrorCodesAreClearedByReading) {
  TestDevice device;
  auto* drive = new RecordingDrive;
  drive->failWritesAfter = 0;
  device.Adopt(drive);
  unsigned char chunk[2352] = {};
  EXPECT_EQ(device.writeToCurrentTrack(chunk, sizeof chunk, 0), 0);
  EXPECT_EQ(device.getErrorInfo(), 7);
  EXPECT_EQ(device.getErrorInfo(), 0);
}

// simWriteOn follows enableSimWrtMode only when the drive accepts the switch: a refused switch off
// (enableResult 0) leaves it at 1.
TEST(CdrDevice, SimulatedWritingFollowsOnlySuccessfulSwitches) {
  TestDevice device;
  auto* drive = new RecordingDrive;
  device.Adopt(drive);
  EXPECT_EQ(device.enableSimWrtMode(1), 1);
  EXPECT_EQ(device.simWriteOn(), 1);
  drive->enableResult = 0;
  EXPECT_EQ(device.enableSimWrtMode(0), 0);
  EXPECT_EQ(device.simWriteOn(), 1);
  drive->enableResult = 1;
  EXPECT_EQ(device.enableSimWrtMode(0), 1);
  EXPECT_EQ(device.simWriteOn(), 0);
}

// A file of one chunk plus 100 bytes: only the first kChunkBytes are used, written 180 times as
// full, non-last chunks, after one switch to simulated writing and one TAO setup, then one finish.
TEST(SpeedTest, WritesTheFirstChunkOneHundredEightyTimesAndMovesTheBar) {
  testsupport::TempFolder folder;
  std::string path = WriteTestFile(folder, dravik::kChunkBytes + 100);
  TestDevice device;
  auto* drive = new RecordingDrive;
  device.Adopt(drive);
  TestWindow bar;
  device.setProgressCtrlUI(bar.Handle());
  EXPECT_TRUE(bar.received.empty()) << "lending the bar sends nothing";

  EXPECT_EQ(device.testWrtOneTrack(path.data()), 1);
  EXPECT_EQ(drive->simCalls, std::vector<int>{1});
  EXPECT_EQ(drive->taoCalls, 1);
  ASSERT_EQ(drive->writes.size(), 180u);
  for (const auto& write : drive->writes) {
    EXPECT_EQ(write.length, dravik::kChunkBytes);
    EXPECT_EQ(write.last, 0);
    EXPECT_EQ(write.firstByte, 1);
  }
  EXPECT_EQ(drive->finishCalls, 1);
  EXPECT_EQ(device.simWriteOn(), 1) << "left on for the caller";

  // The range message carries 180 in the high 16 bits of its third value, then position 0, then
  // one position per pass from 1 to 180: 182 messages in all.
  std::vector<TestWindow::Received> expected{{dravik::kPbmSetRange, 0, 180 << 16}, {dravik::kPbmSetPos, 0, 0}};
  for (int pass = 1; pass <= 180; ++pass) expected.push_back({dravik::kPbmSetPos, static_cast<uintptr_t>(pass), 0});
  EXPECT_EQ(bar.received, expected);
}

TEST(SpeedTest, EndsEarlyOnAShortFileAFailedWriteOrAFailedFinish) {
  testsupport::TempFolder folder;
  struct Case {
    size_t fileBytes;
    int failWritesAfter;
    int finishResult;
    size_t writes;
    int result;
  } cases[] = {
      {dravik::kChunkBytes - 1, 1 << 30, 1, 0, 0},
      {dravik::kChunkBytes, 1 << 30, 1, 180, 1},
      {dravik::kChunkBytes, 5, 1, 6, 0},
      {dravik::kChunkBytes, 1 << 30, 0, 180, 0},
  };
  // One byte short of a chunk writes nothing and fails; exactly one chunk succeeds;
  // failWritesAfter 5 makes the sixth write fail, so six are recorded and the result is 0; a
  // refused finish fails after all 180 writes.
  for (const auto& c : cases) {
    std::string path = WriteTestFile(folder, c.fileBytes);
    TestDevice device;
    auto* drive = new RecordingDrive;
    drive->failWritesAfter = c.failWritesAfter;
    drive->finishResult = c.finishResult;
    device.Adopt(drive);
    EXPECT_EQ(device.testWrtOneTrack(path.data()), c.result) << c.fileBytes << " " << c.failWritesAfter;
    EXPECT_EQ(drive->writes.size(), c.writes);
    EXPECT_EQ(drive->finishCalls, 1) << "the track is always finished";
    EXPECT_EQ(device.simWriteOn(), 1);
  }
}

// A refused switch stops before TAO mode; with it accepted but the file missing, TAO mode is set
// yet no track is finished; a drive whose chunk size is 0 fails even with a file present.
TEST(SpeedTest, StopsBeforeWritingWhenSimulatedWritingOrTheFileFails) {
  TestDevice device;
  auto* drive = new RecordingDrive;
  drive->enableResult = 0;
  device.Adopt(drive);
  char missing[] = "/nonexistent/cdwrtst";
  EXPECT_EQ(device.testWrtOneTrack(missing), 0);
  EXPECT_EQ(drive->taoCalls, 0);
  drive->enableResult = 1;
  EXPECT_EQ(device.testWrtOneTrack(missing), 0);
  EXPECT_EQ(drive->taoCalls, 1);
  EXPECT_EQ(drive->finishCalls, 0) << "no file, no track";
  drive->chunk = 0;
  testsupport::TempFolder folder;
  std::string path = WriteTestFile(folder, 10);
  EXPECT_EQ(device.testWrtOneTrack(path.data()), 0) << "a drive without a chunk size";
}

}  // namespace

/*
 * Checks the simulated ASPI bus. `ParseSimSpec` reads semicolon-separated
 * "model[@adapter.target]:folder" entries into placed drives, and `ParseMediumText` reads a
 * drive's medium text (disc kind, per-opcode delays, time scale). `SimBackend` answers requests
 * sent through `SentCommand`: SCSI commands to occupied positions complete later and signal an
 * event. The backend logs each command in its drive folder's commands.log, which the tests read
 * only after the bus is destroyed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "aspi/aspi_test_requests.h"
#include "platform/aspi/sim_backend.h"
#include "support/generated_locale.h"
#include "support/registry_sandbox.h"

namespace {

using aspitest::SentCommand;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ParseCase {
  const char* spec;
  // The error count is checked only as a number, not by message.
  std::vector<std::string> expected;  // "name adapter.target" per drive, in the order kept
  size_t errors;
};

TEST(SimSpec, PlacesDrivesAndRefusesBadEntries) {
  testsupport::TempFolder folder;
  const std::string dir = folder.Path() + "img";
  std::filesystem::create_directory(dir);
  const ParseCase cases[] = {
      {"HP8100:DIR", {"HP8100 0.0"}, 0},
      {"hp8100:DIR;plextorpx-w8220t:DIR", {"HP8100 0.0", "PlextorPX-W8220T 0.1"}, 0},
      {"HP7100@2.3:DIR;HP8100:DIR", {"HP7100 2.3", "HP8100 0.0"}, 0},
      {"HP7100@0.0:DIR;HP8100:DIR", {"HP7100 0.0", "HP8100 0.1"}, 0},
      {"ModernMMC@6.6:DIR", {"ModernMMC 6.6"}, 0},
      {"HP8100@7.0:DIR;HP8100@0.7:DIR;HP8100@1:DIR", {}, 3},
      {"HP7100@1.1:DIR;HP8100@1.1:DIR", {"HP7100 1.1"}, 1},
      {"Nosuch:DIR;HP8100", {}, 2},
      {"HP8100:/no/such/folder", {}, 1},
  };
  for (const auto& c : cases) {
    std::string spec = c.spec;
    // Every "DIR" is replaced by a real folder, because a spec naming a folder that does not exist
    // is refused, as the last case shows.
    for (size_t at; (at = spec.find("DIR")) != std::string::npos;) spec.replace(at, 3, dir);
    std::vector<std::string> errors;
    const auto drives = aspi::ParseSimSpec(spec, &errors);
    std::vector<std::string> placed;
    for (const auto& drive : drives)
      placed.push_back(std::string(drive.model->name) + " " + std::to_string(drive.adapter) + "." +
                       std::to_string(drive.target));
    // Model names match without regard to case and are kept in their own spelling. A drive without
    // @ takes the first free position (0.1 once 0.0 is taken). Adapter 7, target 7, a missing
    // target and a reused position are each refused. Later entries still place after an earlier
    // one fails.
    EXPECT_EQ(placed, c.expected) << c.spec;
    EXPECT_EQ(errors.size(), c.errors) << c.spec;
  }
}

TEST(SimSpec, ReadsDelayLinesOfTheMedium) {
  aspi::SimDriveConfig drive;
  std::vector<std::string> errors;
  aspi::ParseMediumText("disc cdrw\ndelay 12 1200\ndelay 0x2a never\ndelay 35h 5\ndelay zz 1\ndelay 00 -3\n"
                        "delay 00 10 extra\n",
                        drive, &errors);
  // Opcodes are hex with or without 0x or an h suffix, and "never" becomes kNeverMs. "zz", a
  // negative time and a trailing word are the three errors, and none of those lines leaves an
  // entry.
  EXPECT_EQ(drive.delayMs, (std::map<int, int>{{0x12, 1200}, {0x2A, aspi::kNeverMs}, {0x35, 5}}));
  EXPECT_EQ(drive.disc, aspi::SimDiscKind::Cdrw);
  EXPECT_EQ(errors.size(), 3u);
}

TEST(SimSpec, ReadsTimeScalesWithADecimalPointUnderAnyLocale) {
  // A German locale's decimal point is a comma, which the C library's number readers follow.
  testsupport::GeneratedLocale german("de_DE", "UTF-8");
  // The test is skipped when the German locale cannot be generated on this machine.
  if (!german.Missing().empty()) GTEST_SKIP() << german.Missing();
  testsupport::ScopedCLocale locale(german);
  ASSERT_TRUE(locale.Set());
  const struct {
    const char* value;
    double scale;  // -1: refused
  } cases[] = {{"0.5", 0.5}, {"2", 2}, {".25", 0.25}, {"1.", 1}, {"1000", 1000}, {"1000.5", -1},
               {"0,5", -1},  {"1.2.3", -1}, {"-1", -1}};
  for (const auto& c : cases) {
    aspi::SimDriveConfig drive;
    std::vector<std::string> errors;
    aspi::ParseMediumText(std::string("time-scale ") + c.value + "\n", drive, &errors);
    EXPECT_EQ(errors.empty(), c.scale >= 0) << c.value;
    // Only a point is a decimal separator, even under the comma locale. ".25" and "1." are
    // accepted, and 1000 is accepted while 1000.5 is refused; a refused value leaves timeScale at
    // 0.
    EXPECT_EQ(drive.timeScale, c.scale >= 0 ? c.scale : 0) << c.value;
  }
}

class SimBus : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_folder.Path() + "drive";
    std::filesystem::create_directory(m_dir);
  }
  std::unique_ptr<aspi::SimBackend> Bus(const std::string& specs, const std::string& medium = "") {
    // The medium file is written only when text is given, so a drive without it runs with no
    // delays.
    if (!medium.empty()) std::ofstream(m_dir + "/medium") << medium;
    std::string text = specs;
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, m_dir);
    // Specs here are expected to parse, so errors are not collected.
    return std::make_unique<aspi::SimBackend>(aspi::ParseSimSpec(text, nullptr));
  }
  testsupport::TempFolder m_folder;
  std::string m_dir;
};

TEST_F(SimBus, AnswersInquiryAndTestUnitReadyAndRefusesOtherOpcodes) {
  auto bus = Bus("HP8100@1.2:DIR");
  EXPECT_EQ(aspi::SupportStatus(bus->SupportInfo()), aspi::kCompleted);
  // The drive at adapter 1 makes the adapter count 2.
  EXPECT_EQ(aspi::SupportAdapterCount(bus->SupportInfo()), 2);

  SentCommand inquiry(1, 2, {0x12, 0, 0, 0, 32, 0}, 36, 0xEE);
  // A command to an occupied position returns kPending at once; the result comes with the
  // completion event that WaitDone waits on.
  EXPECT_EQ(inquiry.Send(*bus), aspi::kPending);
  ASSERT_EQ(inquiry.WaitDone(), aspi::kCompleted);
  EXPECT_EQ(inquiry.request.bytesMoved, 32u);
  EXPECT_EQ(inquiry.buffer[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&inquiry.buffer[8]), 24), "HP      CD-Writer+ 8100 ");
  // The allocation length of 32 in CDB byte 4 limits the reply to 32 of the 36 buffer bytes. The
  // 0xEE fill shows byte 32 untouched.
  EXPECT_EQ(inquiry.buffer[32], 0xEE) << "past the allocation length nothing is written";

  SentCommand ready(1, 2, {0x00, 0, 0, 0, 0, 0}, 0);
  ready.Send(*bus);
  EXPECT_EQ(ready.WaitDone(), aspi::kCompleted);

  // An opcode no drive of the family knows.
  SentCommand write(1, 2, {0xEF, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 2352);
  write.request.header.flags = aspi::kDataOut | aspi::kEventNotify;
  write.Send(*bus);
  ASSERT_EQ(write.WaitDone(), aspi::kError);
  EXPECT_EQ(write.request.targetStatus, aspi::kCheckCondition);
  EXPECT_EQ(write.request.sense[0], 0x70);
  EXPECT_EQ(write.request.sense[2], 5);
  // Standard fixed-format sense: 0x70 for current errors, sense key 5 (ILLEGAL REQUEST), ASC 0x20
  // (invalid command operation code).
  EXPECT_EQ(write.request.sense[12], 0x20);
  EXPECT_EQ(write.request.sense[13], 0x00);

  // Empty positions and positions off the bus fail at once, never pending.
  SentCommand empty(1, 3, {0x12, 0, 0, 0, 32, 0}, 36);
  EXPECT_EQ(empty.Send(*bus), aspi::kNoDevice);
  EXPECT_EQ(empty.Status(), aspi::kNoDevice);
  SentCommand offBus(7, 0, {0x12, 0, 0, 0, 32, 0}, 36);
  EXPECT_EQ(offBus.Send(*bus), aspi::kInvalidAdapter);

  // Destroying the bus is what lets the log be read whole. Each line holds the position and the
  // CDB bytes in lowercase hex.
  bus.reset();
  EXPECT_EQ(ReadFile(m_dir + "/commands.log"),
            "1.2 cdb 12 00 00 00 20 00\n1.2 cdb 00 00 00 00 00 00\n1.2 cdb ef 00 00 00 00 00 00 00 01 00\n");
}

TEST_F(SimBus, RefusesMalformedRequests) {
  auto bus = Bus("HP8100:DIR");
  SentCommand bothWays(0, 0, {0x12, 0, 0, 0, 32, 0}, 36);
  bothWays.request.header.flags |= aspi::kDataOut;
  // Asking for both data directions, a null buffer with a nonzero length, a CDB over 16 bytes and
  // an unknown command code each fail at once with kInvalidCommand.
  EXPECT_EQ(bothWays.Send(*bus), aspi::kInvalidCommand);
  SentCommand noData(0, 0, {0x12, 0, 0, 0, 32, 0}, 36);
  noData.request.data = nullptr;
  EXPECT_EQ(noData.Send(*bus), aspi::kInvalidCommand);
  SentCommand longCdb(0, 0, {0x12, 0, 0, 0, 32, 0}, 36);
  longCdb.request.cdbLength = 17;
  EXPECT_EQ(longCdb.Send(*bus), aspi::kInvalidCommand);
  aspi::RequestHeader unknown;
  unknown.command = 9;
  EXPECT_EQ(aspi::DispatchRequest(*bus, &unknown), aspi::kInvalidCommand);
}

TEST_F(SimBus, AnAbortEndsACommandThatNeverEnds) {
  auto bus = Bus("HP8100:DIR", "delay 12 never\n");
  SentCommand inquiry(0, 0, {0x12, 0, 0, 0, 32, 0}, 36, 0xC3);
  ASSERT_EQ(inquiry.Send(*bus), aspi::kPending);
  // The abort itself completes; the aborted request's status becomes kAborted.
  EXPECT_EQ(aspitest::Abort(*bus, inquiry.request), aspi::kCompleted);
  EXPECT_EQ(inquiry.Status(), aspi::kAborted);
  EXPECT_EQ(aspitest::Abort(*bus, inquiry.request), aspi::kAbortFailed) << "no longer outstanding";

  // The drive is free again for the next command.
  SentCommand ready(0, 0, {0x00, 0, 0, 0, 0, 0}, 0);
  ready.Send(*bus);
  EXPECT_EQ(ready.WaitDone(), aspi::kCompleted);
  // All 36 fill bytes remain, so the aborted INQUIRY wrote nothing.
  EXPECT_EQ(std::count(inquiry.buffer.begin(), inquiry.buffer.end(), 0xC3), 36);
}

TEST_F(SimBus, ALateReplyAfterAnAbortNeverReachesTheCallersBuffer) {
  // A 300 ms delay on INQUIRY leaves time to abort it before its reply comes.
  auto bus = Bus("HP8100:DIR", "delay 12 300\n");
  SentCommand inquiry(0, 0, {0x12, 0, 0, 0, 32, 0}, 36, 0xC3);
  ASSERT_EQ(inquiry.Send(*bus), aspi::kPending);
  ASSERT_EQ(aspitest::Abort(*bus, inquiry.request), aspi::kCompleted);
  // The drive works through the aborted INQUIRY before this command: once it is done, the late
  // reply has come and gone.
  SentCommand ready(0, 0, {0x00, 0, 0, 0, 0, 0}, 0);
  ready.Send(*bus);
  ASSERT_EQ(ready.WaitDone(), aspi::kCompleted);
  EXPECT_EQ(inquiry.Status(), aspi::kAborted);
  // Neither the count of bytes moved nor the buffer changed, though the delayed reply was produced
  // after the abort.
  EXPECT_EQ(inquiry.request.bytesMoved, 0u);
  EXPECT_EQ(std::count(inquiry.buffer.begin(), inquiry.buffer.end(), 0xC3), 36);
  bus.reset();
  EXPECT_EQ(ReadFile(m_dir + "/commands.log"),
            "0.0 cdb 12 00 00 00 20 00\n0.0 abort 12\n0.0 cdb 00 00 00 00 00 00\n");
}

TEST_F(SimBus, ReportsDeviceTypesOfOccupiedPositions) {
  auto bus = Bus("HP8100@0.4:DIR;ModernMMC@3.0:DIR");
  for (int adapter = 0; adapter < aspi::kAdapters; ++adapter)
    for (int target = 0; target < aspi::kTargetsPerAdapter; ++target) {
      aspi::DeviceTypeRequest query;
      query.header.command = aspi::kGetDeviceType;
      query.header.hostAdapter = static_cast<uint8_t>(adapter);
      query.target = static_cast<uint8_t>(target);
      const bool occupied = (adapter == 0 && target == 4) || (adapter == 3 && target == 0);
      // Every position on the bus is asked, and only the two placed drives report a device type.
      EXPECT_EQ(aspi::DispatchRequest(*bus, &query), occupied ? aspi::kCompleted : aspi::kNoDevice);
      if (occupied) {
        EXPECT_EQ(query.deviceType, 5);
      }
    }
}

}  // namespace

// Two simulated recorders of one model, so of one device name, in the disc tree: selecting
// either makes the tree and the recorder address that drive, and what is queued for the second
// is recorded onto the second's disc and closed there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/pool_record.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui_double.h"
#include "framework/control_host.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/simulated_cd_bus.h"

namespace {

using cdrecord::CDiscTree;

// Both drives start with a blank disc.
testsupport::SimulatedCdBus& TwinBus() {
  static testsupport::SimulatedCdBus bus("HP8100", "HP8100");
  return bus;
}

// The commands of a drive's log other than INQUIRY, which every scan of the bus sends to both.
size_t AddressedCommands(const std::string& drive) {
  std::istringstream in(dravtest::ReadWhole(drive + "/commands.log"));
  size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t cdb = line.find("cdb ");
    if (cdb != std::string::npos && line.compare(cdb + 4, 2, "12") != 0) ++count;
  }
  return count;
}

class Label : public framework::CWnd {
 public:
  explicit Label(framework::CWnd* parent) { Create("", framework::WS_CHILD, framework::CRect{0, 0, 50, 10}, parent, 0); }
};

class TwinDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    TwinBus();
    cdrecord::InstallRecorderMaker();
    cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
    ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 250, 200}, &host, 1203));
    for (const auto& dir : {tmp, songs}) std::filesystem::create_directory(dir);
    discs = std::make_unique<CDiscTree>(nullptr, &tree, nullptr);
    discs->SetLabel(CDiscTree::kBurnTimeLabel, &burnTime);
    ASSERT_TRUE(discs->Init(false));
    ASSERT_EQ(discs->Nodes().size(), 2u);
    ASSERT_EQ(discs->Nodes()[0]->deviceName, discs->Nodes()[1]->deviceName);
  }
  void TearDown() override {
    discs.reset();
    foundation::SetCdRecorderMaker(nullptr);
  }
  // Queues a WAV of the given chunks of audio for the second drive.
  void QueueForSecond(size_t chunks) {
    const std::string file = songs + "/second.wav";
    dravtest::WriteWav(file, dravtest::Samples(chunks * dravtest::kChunk, 7));
    discs->DropTrack(discs->Nodes()[1]->treeItem, cdrtest::PoolRecordOf(file));
    ASSERT_EQ(discs->Nodes()[1]->queued.GetCount(), 1) << testing::PrintToString(ui.asked);
  }
  void Select(int index) { discs->OnSelectDevice(discs->Nodes()[static_cast<size_t>(index)]->treeItem); }

  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  const std::string tmp = folder.Path() + "tmp", songs = folder.Path() + "songs";
  testsupport::EnvironmentOverride tmpDir{"TMPDIR", tmp.c_str()};
  cdrtest::RecorderUiDouble ui;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  Label burnTime{&host};
  std::unique_ptr<CDiscTree> discs;
};

// Before the recording below, while both discs are blank.
TEST_F(TwinDrives, SelectingEachInTurnAddressesItsOwnDrive) {
  QueueForSecond(15);  // five seconds
  const std::string drives[] = {TwinBus().first, TwinBus().second};
  struct Step {
    int select;
    const char* burnTime;  // of the selected disc's queue
  };
  const Step steps[] = {{0, "00:00"}, {1, "00:05"}, {0, "00:00"}, {1, "00:05"}, {1, "00:05"}, {0, "00:00"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.select);
    Select(step.select);
    EXPECT_EQ(discs->GetSelectedIndex(), step.select);
    EXPECT_EQ(discs->FindDeviceIndex(), step.select);
    EXPECT_EQ(burnTime.GetWindowText(), step.burnTime);
    const size_t before[] = {AddressedCommands(drives[0]), AddressedCommands(drives[1])};
    ASSERT_TRUE(discs->IsDiscWritable());
    const int other = 1 - step.select;
    EXPECT_GT(AddressedCommands(drives[step.select]), before[step.select]);
    EXPECT_EQ(AddressedCommands(drives[other]), before[other]) << "the disc query reached the other drive";
  }
}

TEST_F(TwinDrives, TheSecondsQueueIsRecordedAndClosedOnTheSecondsDisc) {
  QueueForSecond(4);
  Select(0);
  Select(1);
  ASSERT_TRUE(discs->Record()) << testing::PrintToString(ui.asked);
  EXPECT_EQ(discs->Nodes()[1]->queued.GetCount(), 0);
  EXPECT_EQ(discs->Nodes()[1]->discTrackCount, 1);
  EXPECT_EQ(discs->Nodes()[0]->discTrackCount, 0);
  ASSERT_TRUE(discs->FinalizeDisc()) << testing::PrintToString(ui.asked);
  EXPECT_EQ(discs->Nodes()[1]->closed, 1);
  EXPECT_EQ(discs->Nodes()[0]->closed, 0);

  EXPECT_EQ(cdrtest::WritingCommands(TwinBus().first + "/commands.log"), std::vector<std::string>{});
  EXPECT_GT(cdrtest::WritingCommands(TwinBus().second + "/commands.log").size(), 4u);
  const std::string cue = dravtest::ReadWhole(TwinBus().second + "/disc.cue");
  EXPECT_NE(cue.find("REM SESSION COMPLETE"), std::string::npos) << cue;
  EXPECT_FALSE(std::filesystem::exists(TwinBus().first + "/disc.cue"));
}

}  // namespace

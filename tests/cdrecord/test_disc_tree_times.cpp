// Times in the disc tree over simulated recorders of two families (one that reads its disc's
// table, one with vendor commands): a track shows its audio's length, queued or recorded, and
// the disc's total is their sum and the pauses between them, the same before and after the disc
// is closed; the time left comes from the disc in the drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/pool_record.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui_double.h"
#include "framework/control_host.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/simulated_cd_bus.h"

namespace {

testsupport::SimulatedCdBus& Bus() {
  static testsupport::SimulatedCdBus bus("HP8100", "PhilipsCDD2600");
  return bus;
}

class DiscTreeTimes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Bus();
    cdrecord::InstallRecorderMaker();
    cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
    ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 250, 200}, &host, 1203));
  }
  void TearDown() override {
    discs.reset();
    foundation::SetCdRecorderMaker(nullptr);
  }
  // The drive's folder emptied: a blank disc, no faults.
  static void BlankDisc(const std::string& drive) {
    for (const auto& entry : std::filesystem::directory_iterator(drive)) std::filesystem::remove_all(entry.path());
  }
  // The texts of the node's items.
  std::vector<std::string> Items(const cdrecord::CDiscNode& node) const {
    std::vector<std::string> texts;
    for (auto item = tree.GetChildItem(node.treeItem); item; item = tree.GetNextSiblingItem(item)) texts.push_back(tree.GetItemText(item));
    return texts;
  }

  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  cdrtest::RecorderUiDouble ui;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  std::unique_ptr<cdrecord::CDiscTree> discs;
};

TEST_P(DiscTreeTimes, TracksShowTheirLengthAndTheTotalStaysWhenTheDiscCloses) {
  const int drive = GetParam();
  BlankDisc(drive == 0 ? Bus().first : Bus().second);
  const std::string tmp = folder.Path() + "tmp";
  std::filesystem::create_directory(tmp);
  testsupport::EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
  // Songs of 1, 12 and 79 seconds.
  std::vector<std::string> files;
  for (int seconds : {1, 12, 79}) {
    files.push_back(folder.Path() + "song" + std::to_string(seconds) + ".wav");
    dravtest::WriteWav(files.back(), dravtest::Samples(static_cast<size_t>(seconds) * 176400, static_cast<uint32_t>(seconds)));
  }
  discs = std::make_unique<cdrecord::CDiscTree>(nullptr, &tree, nullptr);
  ASSERT_TRUE(discs->Init(false));
  ASSERT_EQ(discs->Nodes().size(), 2u);
  cdrecord::CDiscNode& node = *discs->Nodes()[static_cast<size_t>(drive)];
  discs->OnSelectDevice(node.treeItem);
  ASSERT_EQ(discs->GetSelectedIndex(), drive);
  EXPECT_EQ(cdrecord::DiscTimeText(node.availableTime), "74:00");
  for (const std::string& file : files) discs->DropTrack(node.treeItem, cdrtest::PoolRecordOf(file));
  ASSERT_EQ(node.queued.GetCount(), 3) << testing::PrintToString(ui.asked);
  const std::vector<std::string> queued = Items(node);
  ASSERT_EQ(queued.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string shown = std::vector<std::string>{"(00:01)", "(00:12)", "(01:19)"}[i];
    EXPECT_EQ(queued[i].substr(queued[i].size() - shown.size()), shown) << queued[i];
  }
  // 1 + 12 + 79 seconds and the two pauses between the tracks.
  EXPECT_EQ(cdrecord::DiscTimeText(node.totalTime), "01:36");
  EXPECT_EQ(cdrecord::DiscTimeText(node.availableTime), "72:24");

  ASSERT_TRUE(discs->Record());
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 3 tracks"}));
  const std::vector<std::string> recorded{"Track 01 (00:01)", "Track 02 (00:12)", "Track 03 (01:19)"};
  EXPECT_EQ(Items(node), recorded);
  EXPECT_EQ(node.queued.GetCount(), 0);
  EXPECT_EQ(cdrecord::DiscTimeText(node.totalTime), "01:36");
  EXPECT_EQ(cdrecord::DiscTimeText(node.availableTime), "72:24");

  ASSERT_TRUE(discs->FinalizeDisc());
  EXPECT_EQ(node.closed, 1);
  EXPECT_EQ(Items(node), recorded);
  EXPECT_EQ(cdrecord::DiscTimeText(node.totalTime), "01:36");
  EXPECT_EQ(cdrecord::DiscTimeText(node.availableTime), "00:00");
}

// A write that fails in the second track: the message names the cause and the track, the tree
// shows what is on the disc, and the tracks not written in full stay queued.
TEST_F(DiscTreeTimes, AFailedWriteKeepsTheUnwrittenTracksQueued) {
  const std::string drive = Bus().first;
  BlankDisc(drive);
  std::ofstream(drive + "/medium") << "fail 2A after 3 3/0C/00\n";
  const std::string tmp = folder.Path() + "tmp";
  std::filesystem::create_directory(tmp);
  testsupport::EnvironmentOverride tmpdir("TMPDIR", tmp.c_str());
  discs = std::make_unique<cdrecord::CDiscTree>(nullptr, &tree, nullptr);
  ASSERT_TRUE(discs->Init(false));
  cdrecord::CDiscNode& node = *discs->Nodes()[0];
  discs->OnSelectDevice(node.treeItem);
  for (const char* name : {"One", "Two", "Three"}) {
    const std::string file = folder.Path() + name + ".wav";
    dravtest::WriteWav(file, dravtest::Samples(2 * dravtest::kChunk, static_cast<uint32_t>(name[1])));
    discs->DropTrack(node.treeItem, cdrtest::PoolRecordOf(file));
  }
  ASSERT_EQ(node.queued.GetCount(), 3);
  EXPECT_TRUE(discs->Record());
  ASSERT_EQ(ui.asked.size(), 5u) << testing::PrintToString(ui.asked);
  EXPECT_EQ(ui.asked[2], "message 1095");
  EXPECT_EQ(ui.asked[3].rfind("message 1240 ", 0), 0u) << ui.asked[3];
  EXPECT_NE(ui.asked[3].find("Two"), std::string::npos) << ui.asked[3];
  EXPECT_EQ(node.queued.GetCount(), 2);
  EXPECT_EQ(node.discTrackCount, 1);
  const std::vector<std::string> items = Items(node);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], "Track 01 (00:00)");
  std::filesystem::remove(drive + "/medium");
}

INSTANTIATE_TEST_SUITE_P(Families, DiscTreeTimes, ::testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 0 ? "HP8100" : "PhilipsCDD2600"; });

}  // namespace

// Tracks dropped onto a simulated recorder's disc in the disc tree, recorded and finalized: the
// disc holds exactly what burnlist writes for the same files, and it is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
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

// The bus of every test here: its first drive records, its second starts without a disc.
testsupport::SimulatedCdBus& Bus() {
  static testsupport::SimulatedCdBus bus("HP8100", "YamahaCRW4260");
  static const bool withoutDisc = static_cast<bool>(std::ofstream(bus.second + "/medium") << "disc none\n");
  (void)withoutDisc;
  return bus;
}

// The disc tree over the simulated bus, its recorder made by the player's factory.
class DiscTreeRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    Bus();
    cdrecord::InstallRecorderMaker();
    ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 250, 200}, &host, 1203));
  }
  void TearDown() override {
    discs.reset();
    foundation::SetCdRecorderMaker(nullptr);
  }
  // The tree's recorder and nodes, made once the drives hold what the test put in them.
  void MakeDiscs() {
    discs = std::make_unique<cdrecord::CDiscTree>(nullptr, &tree, nullptr);
    ASSERT_TRUE(discs->Init(false));
    ASSERT_EQ(discs->Nodes().size(), 2u);
  }

  testsupport::RegistrySandbox registry;
  cdrtest::RecorderUiDouble ui;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  std::unique_ptr<cdrecord::CDiscTree> discs;
};

TEST_F(DiscTreeRecording, WritesTheDiscBurnlistWritesAndFinalizeClosesIt) {
  testsupport::TempFolder folder;
  // The drive's speeds count as tested: no speed test runs before the recording.
  cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string byBurnlist = folder.Path() + "burnlist", byTree = Bus().first;
  const std::string burnlistTmp = folder.Path() + "tmp1", treeTmp = folder.Path() + "tmp2";
  for (const auto& dir : {byBurnlist, burnlistTmp, treeTmp}) std::filesystem::create_directory(dir);
  // Two WAVs (one of an odd length) and an MP3.
  std::vector<std::string> files;
  const size_t sizes[] = {3 * dravtest::kChunk, dravtest::kChunk + 1001};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    files.push_back(folder.Path() + "song" + std::to_string(i + 1) + ".wav");
    dravtest::WriteWav(files.back(), dravtest::Samples(sizes[i], static_cast<uint32_t>(i + 11)));
  }
  files.push_back(std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3");

  std::vector<std::string> arguments{"--finalize"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  ASSERT_EQ(cdrtest::Burnlist("HP8100", byBurnlist, burnlistTmp, arguments).exitCode, 0);

  testsupport::EnvironmentOverride tmp("TMPDIR", treeTmp.c_str());
  MakeDiscs();
  for (const std::string& file : files) {
    const organizer::PoolRecordPtr record = cdrtest::PoolRecordOf(file);
    ASSERT_NE(record, nullptr) << file;
    discs->DropTrack(discs->SelectedDiscItem(), record);
  }
  ASSERT_EQ(discs->Nodes().front()->queued.GetCount(), 3) << testing::PrintToString(ui.asked);
  // The player's playback is stopped while the disc is written, and allowed again after.
  std::vector<bool> playback;
  cdrecord::SetPlaybackGate([&playback](bool enabled) { playback.push_back(enabled); });
  EXPECT_TRUE(discs->Record());
  cdrecord::SetPlaybackGate(nullptr);
  EXPECT_EQ(playback, (std::vector<bool>{false, true}));
  EXPECT_TRUE(discs->FinalizeDisc());
  EXPECT_EQ(discs->Nodes().front()->closed, 1);
  EXPECT_EQ(discs->Nodes().front()->discTrackCount, 3);
  // The recorder lets the drive go.
  discs.reset();
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 3 tracks", "message 1066", "disable", "enable", "message 1067"}));

  // The disc's files are the same; the drive's log of commands differs only in the questions
  // the tree asks of the drive, never in what was written.
  const std::vector<std::string> written = dravtest::FilesIn(byBurnlist);
  EXPECT_EQ(written, dravtest::FilesIn(byTree));
  for (const std::string& name : written) {
    SCOPED_TRACE(name);
    if (name == "commands.log") {
      const std::vector<std::string> writes = cdrtest::WritingCommands(byBurnlist + "/" + name);
      EXPECT_GT(writes.size(), 10u);
      EXPECT_EQ(cdrtest::WritingCommands(byTree + "/" + name), writes);
    } else {
      EXPECT_TRUE(dravtest::ReadWhole(byTree + "/" + name) == dravtest::ReadWhole(byBurnlist + "/" + name));
    }
  }
  const std::string cue = dravtest::ReadWhole(byTree + "/disc.cue");
  EXPECT_NE(cue.find("REM SESSION COMPLETE"), std::string::npos) << cue;
  EXPECT_NE(cue.find("TRACK 03"), std::string::npos) << cue;
}

// The two drives, the second without a disc: each is a device item named by the drive,
// the empty one says so, and selecting its item makes it the recorder's current device.
TEST_F(DiscTreeRecording, ScanListsEachSimulatedDriveAndItsDisc) {
  const std::string second = Bus().second;
  std::ofstream(second + "/medium") << "disc none\n";
  MakeDiscs();
  {
    cdrecord::CDiscTree& discs = *this->discs;
    std::vector<std::string> shown;
    for (framework::HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) shown.push_back(tree.GetItemText(item));
    EXPECT_EQ(shown, (std::vector<std::string>{"HP CD-Writer+ 8100", "YAMAHA CRW4260" + std::string(cdrecord::CDiscTree::kNoDiscSuffix)}));
    EXPECT_EQ(discs.GetSelectedIndex(), 0);

    discs.OnSelectDevice(discs.Nodes()[1]->treeItem);
    EXPECT_EQ(discs.GetSelectedIndex(), 1);
    EXPECT_EQ(discs.FindDeviceIndex(), 1);
    EXPECT_FALSE(discs.IsDiscWritable());
    // Scan of the selected drive alone, once it holds a blank disc.
    std::ofstream(second + "/medium") << "disc cdr\n";
    discs.RefreshDiscs(false);
    EXPECT_EQ(tree.GetItemText(discs.Nodes()[1]->treeItem), "YAMAHA CRW4260");
    EXPECT_TRUE(discs.IsDiscWritable());
  }
}

}  // namespace

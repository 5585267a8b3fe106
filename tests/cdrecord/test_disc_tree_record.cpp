// Tracks dropped onto a simulated recorder's disc in the disc tree, recorded and finalized: the
// disc holds exactly what burnlist writes for the same files, and it is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui_double.h"
#include "framework/control_host.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"

namespace {

// The pool's record of a file, as the organizer makes it from the file.
organizer::PoolRecordPtr PoolRecordOf(const std::string& path) {
  media::CSongList list;
  if (list.InsertPath(0, path) != 0) return nullptr;
  media::songlist_entry entry{};
  list.GetEntry(0, entry);
  auto record = std::make_shared<organizer::PoolRecord>();
  record->entry = organizer::PoolEntry::FromRecord(entry);
  return record;
}

// The lines of a simulated drive's command log that write or close: WRITE(10), SYNCHRONIZE
// CACHE, CLOSE TRACK/SESSION, RESERVE TRACK and SEND CUE SHEET.
std::vector<std::string> WritingCommands(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(dravtest::ReadWhole(log));
  for (std::string line; std::getline(in, line);) {
    const size_t cdb = line.find("cdb ");
    if (cdb == std::string::npos) continue;
    const std::string opcode = line.substr(cdb + 4, 2);
    if (opcode == "2a" || opcode == "35" || opcode == "5b" || opcode == "53" || opcode == "5d") lines.push_back(line.substr(cdb));
  }
  return lines;
}

TEST(DiscTreeRecording, WritesTheDiscBurnlistWritesAndFinalizeClosesIt) {
  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  // The drive's speeds count as tested: no speed test runs before the recording.
  cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string byBurnlist = folder.Path() + "burnlist", byTree = folder.Path() + "tree";
  const std::string burnlistTmp = folder.Path() + "tmp1", treeTmp = folder.Path() + "tmp2";
  for (const auto& dir : {byBurnlist, byTree, burnlistTmp, treeTmp}) std::filesystem::create_directory(dir);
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

  // The recorder's transport reads the simulated bus when it is loaded, with the tree's recorder.
  const std::string aspiBus = "sim:HP8100:" + byTree;
  testsupport::EnvironmentOverride aspi("TAVORO_ASPI", aspiBus.c_str());
  testsupport::EnvironmentOverride tmp("TMPDIR", treeTmp.c_str());
  cdrecord::InstallRecorderMaker();
  cdrtest::RecorderUiDouble ui;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 250, 200}, &host, 1203));
  {
    cdrecord::CDiscTree discs(nullptr, &tree, nullptr);
    ASSERT_TRUE(discs.Init(false));
    ASSERT_EQ(discs.Nodes().size(), 1u);
    for (const std::string& file : files) {
      const organizer::PoolRecordPtr record = PoolRecordOf(file);
      ASSERT_NE(record, nullptr) << file;
      discs.DropTrack(discs.SelectedDiscItem(), record);
    }
    ASSERT_EQ(discs.Nodes().front()->queued.GetCount(), 3) << testing::PrintToString(ui.asked);
    EXPECT_TRUE(discs.Record());
    EXPECT_TRUE(discs.FinalizeDisc());
    EXPECT_EQ(discs.Nodes().front()->closed, 1);
    EXPECT_EQ(discs.Nodes().front()->discTrackCount, 3);
  }
  foundation::SetCdRecorderMaker(nullptr);
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1066", "disable", "enable", "message 1067"}));

  // The disc's files are the same; the drive's log of commands differs only in the questions
  // the tree asks of the drive, never in what was written.
  const std::vector<std::string> written = dravtest::FilesIn(byBurnlist);
  EXPECT_EQ(written, dravtest::FilesIn(byTree));
  for (const std::string& name : written) {
    SCOPED_TRACE(name);
    if (name == "commands.log") {
      const std::vector<std::string> writes = WritingCommands(byBurnlist + "/" + name);
      EXPECT_GT(writes.size(), 10u);
      EXPECT_EQ(WritingCommands(byTree + "/" + name), writes);
    } else {
      EXPECT_TRUE(dravtest::ReadWhole(byTree + "/" + name) == dravtest::ReadWhole(byBurnlist + "/" + name));
    }
  }
  const std::string cue = dravtest::ReadWhole(byTree + "/disc.cue");
  EXPECT_NE(cue.find("REM SESSION COMPLETE"), std::string::npos) << cue;
  EXPECT_NE(cue.find("TRACK 03"), std::string::npos) << cue;
}

}  // namespace

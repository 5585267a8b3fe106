// What the user is asked around a recording: the Auto Insert Notification of the recorder's own
// model (switched off on Yes, never a restart), the progress dialog's Cancel while a track is
// converted or written, and the last word of a simulated write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "platform/registry.h"
#include "support/registry_sandbox.h"

namespace {

using namespace cdrtest;

constexpr const char* kModel = "PlextorPX-W8220T";
// The recorder's name as the SCSI enumeration keys write it.
constexpr const char* kModelKey = "PLEXTOR_CD-R___PX-W8220T";

class BurnlistDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
    m_image = m_folder.Path() + "image";
    m_tmp = m_folder.Path() + "tmp";
    std::filesystem::create_directory(m_image);
    std::filesystem::create_directory(m_tmp);
    for (int i = 0; i < 2; ++i) {
      m_data.push_back(dravtest::Samples(3 * dravtest::kChunk, static_cast<uint32_t>(i + 11)));
      m_wavs.push_back(m_folder.Path() + "song" + std::to_string(i + 1) + ".wav");
      dravtest::WriteWav(m_wavs.back(), m_data.back());
    }
  }
  void SetAutoInsert(const std::string& modelKey, const std::string& instance, std::vector<uint8_t> value) {
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, "Enum\\SCSI\\" + modelKey + "\\" + instance);
    ASSERT_TRUE(key);
    key->SetBinary("AutoInsertNotification", std::move(value));
    key->Flush();
  }
  std::vector<uint8_t> AutoInsert(const std::string& modelKey, const std::string& instance) {
    m_registry.Reload();
    auto key = platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, "Enum\\SCSI\\" + modelKey + "\\" + instance);
    return key ? key->QueryBinary("AutoInsertNotification").value_or(std::vector<uint8_t>{}) : std::vector<uint8_t>{};
  }
  ProgramRun RecordWithAnswers(const std::string& answers) {
    const std::string file = m_folder.Path() + "answers";
    std::ofstream(file) << answers;
    std::vector<std::string> environment{"TAVORO_ASPI=sim:" + std::string(kModel) + ":" + m_image, "TMPDIR=" + m_tmp};
    if (!answers.empty()) environment.push_back("TAVORO_TEST_ANSWERS=" + file);
    return RunProgram("burnlist", m_wavs, environment);
  }

  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  std::string m_image;
  std::string m_tmp;
  std::vector<std::vector<uint8_t>> m_data;
  std::vector<std::string> m_wavs;
};

TEST_F(BurnlistDialogs, AutoInsertNotificationOfTheRecordersModelIsSwitchedOffWithoutARestart) {
  SetAutoInsert(std::string("0&") + kModelKey + "&1", "ROOT&SCSI&0000", {0x01, 0x00});
  SetAutoInsert(std::string("0&") + kModelKey + "&1", "ROOT&SCSI&0001", {0x00, 0x01});
  SetAutoInsert("0&OTHER_DISK&1", "ROOT&SCSI&0000", {0x01});
  const ProgramRun run = RecordWithAnswers("");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dialog 491", "message 1091", "dialog 488", "message 1243"}));
  EXPECT_EQ(AutoInsert(std::string("0&") + kModelKey + "&1", "ROOT&SCSI&0000"), std::vector<uint8_t>{0});
  EXPECT_EQ(AutoInsert(std::string("0&") + kModelKey + "&1", "ROOT&SCSI&0001"), std::vector<uint8_t>{0});
  EXPECT_EQ(AutoInsert("0&OTHER_DISK&1", "ROOT&SCSI&0000"), std::vector<uint8_t>{1});
  EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track02.cdda") == dravtest::Padded(m_data[1]));
}

TEST_F(BurnlistDialogs, AutoInsertOfOtherDevicesOnlyAsksNothing) {
  SetAutoInsert("0&OTHER_DISK&1", "ROOT&SCSI&0000", {0x01});
  const ProgramRun run = RecordWithAnswers("");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dialog 488", "message 1243"}));
  EXPECT_EQ(AutoInsert("0&OTHER_DISK&1", "ROOT&SCSI&0000"), std::vector<uint8_t>{1});
}

TEST_F(BurnlistDialogs, ASimulatedWriteEndsSayingSoAndLeavesTheDiscBlank) {
  SetRecorderSetting("CDR_SIM_WRITE_SETTING", 1);
  const ProgramRun run = RecordWithAnswers("");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dialog 488", "message 1246"}));
  EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
}

TEST_F(BurnlistDialogs, DontShowTickedBeforeCancelStopsThisRecordingAndSilencesTheNext) {
  // The warning comes first, ahead of any conversion: Cancel writes nothing.
  const ProgramRun cancelled = RecordWithAnswers("dlg:488 1114 2\n");
  EXPECT_EQ(cancelled.exitCode, 1);
  EXPECT_EQ(cancelled.lines, std::vector<std::string>{"dialog 488"});
  EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
  m_registry.Reload();
  EXPECT_EQ(RecorderSetting("CDR_SHOW_WARNING"), 0);

  const ProgramRun next = RecordWithAnswers("");
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(next.lines, std::vector<std::string>{"message 1243"});
  EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track02.cdda") == dravtest::Padded(m_data[1]));
}

TEST_F(BurnlistDialogs, CancelOfTheProgressDialog) {
  // The first song is long enough, and the drive's buffer slow enough, that a Cancel while it
  // is written lands in the middle of it.
  const std::vector<uint8_t> longSong = dravtest::Samples(90 * dravtest::kChunk, 5);
  dravtest::WriteWav(m_wavs[0], longSong);
  struct Case {
    const char* name;
    const char* answers;  // the progress dialog's phases: convert, write, convert...
    std::string message;  // what the user is told of the disc
    bool firstCut;        // the first track is on the disc, cut short
    bool firstWhole;      // the first track is on the disc in full
  };
  const Case cases[] = {
      {"while the first track converts", "dlg:377 2\n", "message 1242", false, false},
      {"while the first track is written", "dlg:377 1\ndlg:377 2\n", "message 1241", true, false},
      {"between the tracks", "dlg:377 1\ndlg:377 1\ndlg:377 2\n", "message 1242", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_image);
    std::filesystem::create_directory(m_image);
    // A quarter of real time: a chunk drains in a sixth of a second, which a sanitizer build
    // among other test processes still keeps up with between two writes; the long first song
    // still takes seconds to write, so a Cancel during it lands in its middle.
    std::ofstream(m_image + "/medium") << "time-scale 0.25\n";
    const ProgramRun run = RecordWithAnswers(c.answers);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"dialog 488", c.message}));
    const std::string first = dravtest::ReadWhole(m_image + "/track01.cdda");
    const std::string whole = dravtest::Padded(longSong);
    EXPECT_EQ(std::filesystem::exists(m_image + "/track01.cdda"), c.firstCut || c.firstWhole);
    if (c.firstWhole) {
      EXPECT_TRUE(first == whole);
    }
    if (c.firstCut) {
      // The write stopped within the track: what is there is its beginning.
      EXPECT_GT(first.size(), 0u);
      EXPECT_LT(first.size(), whole.size());
      EXPECT_TRUE(whole.compare(0, first.size(), first) == 0);
    }
    EXPECT_FALSE(std::filesystem::exists(m_image + "/track02.cdda"));
    EXPECT_TRUE(dravtest::FilesIn(ScratchFolder(m_tmp)).empty());
    // The disc is still open and readable: the second song goes on after what is there.
    const ProgramRun after = Burnlist(kModel, m_image, m_tmp, {m_wavs[1]});
    EXPECT_EQ(after.exitCode, 0) << testing::PrintToString(after.lines);
    const std::string next = m_image + (c.firstCut || c.firstWhole ? "/track02.cdda" : "/track01.cdda");
    EXPECT_TRUE(dravtest::ReadWhole(next) == dravtest::Padded(m_data[1]));
  }
}

}  // namespace

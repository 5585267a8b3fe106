// The write-speed test before a recording on a recorder whose speeds were never tested: the
// first listed speed that passes is remembered, a failed speed is not, the test leaves nothing
// on the disc, and a cancelled test ends without a failure message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "support/registry_sandbox.h"

namespace {

using namespace cdrtest;

class BurnlistSpeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_image = m_folder.Path() + "image";
    m_tmp = m_folder.Path() + "tmp";
    std::filesystem::create_directory(m_image);
    std::filesystem::create_directory(m_tmp);
    m_data = dravtest::Samples(2 * dravtest::kChunk + 100, 3);
    m_wav = m_folder.Path() + "song.wav";
    dravtest::WriteWav(m_wav, m_data);
  }
  void Medium(const std::string& text) { std::ofstream(m_image + "/medium") << text; }

  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  std::string m_image;
  std::string m_tmp;
  std::vector<uint8_t> m_data;
  std::string m_wav;
};

TEST_F(BurnlistSpeedTest, FirstPassingSpeedIsRememberedAndTheDiscKeepsOnlyTheList) {
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 0);
  const ProgramRun run = Burnlist("PlextorPX-W8220T", m_image, m_tmp, {m_wav});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(LinesStartingWith(run, "message"), (std::vector<std::string>{"message 1064", "message 1060", "message 1243"}));
  m_registry.Reload();
  EXPECT_EQ(RecorderSetting("CDR_MAX_SPEED_TESTED"), 8);
  // The test wrote in simulation: the disc holds the one recorded track, at the tested speed.
  const std::string cue = dravtest::ReadWhole(m_image + "/disc.cue");
  EXPECT_NE(cue.find("REM SPEED 8"), std::string::npos) << cue;
  EXPECT_EQ(cue.find("TRACK 02"), std::string::npos) << cue;
  EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track01.cdda") == dravtest::Padded(m_data));
  EXPECT_TRUE(dravtest::FilesIn(ScratchFolder(m_tmp)).empty());

  // Tested once: the next recording runs no test.
  const ProgramRun next = Burnlist("PlextorPX-W8220T", m_image, m_tmp, {m_wav});
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(LinesStartingWith(next, "message"), std::vector<std::string>{"message 1243"});
}

TEST_F(BurnlistSpeedTest, EverySpeedFailing) {
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 0);
  Medium("fail 2A 3/0C/00\n");
  const ProgramRun run = Burnlist("PlextorPX-W8220T", m_image, m_tmp, {m_wav});
  EXPECT_EQ(run.exitCode, 1);
  std::vector<std::string> messages{"message 1064"};
  for (int speed = 0; speed < 4; ++speed) messages.insert(messages.end(), {"message 1095", "message 1069"});
  messages.push_back("message 1037");
  EXPECT_EQ(LinesStartingWith(run, "message"), messages);
  m_registry.Reload();
  EXPECT_EQ(RecorderSetting("CDR_MAX_SPEED_TESTED"), 0);
  EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
  EXPECT_TRUE(dravtest::FilesIn(ScratchFolder(m_tmp)).empty());
}

TEST_F(BurnlistSpeedTest, CancelledTestEndsWithoutAFailureMessage) {
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 0);
  // The test's writes wait on the drive, so that its Cancel arrives while one is outstanding.
  Medium("delay 2A 20\n");
  const std::string answers = m_folder.Path() + "answers";
  std::ofstream(answers) << "dlg:377 2\n";
  const ProgramRun run = RunProgram("burnlist", {m_wav},
                             {"TAVORO_ASPI=sim:PlextorPX-W8220T:" + m_image, "TMPDIR=" + m_tmp, "TAVORO_TEST_ANSWERS=" + answers});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(run, "message"), std::vector<std::string>{"message 1064"});
  m_registry.Reload();
  EXPECT_EQ(RecorderSetting("CDR_MAX_SPEED_TESTED"), 0);
  // Nothing reached the disc's table: the test wrote in simulation and the list was not recorded.
  EXPECT_EQ(dravtest::ReadWhole(m_image + "/disc.cue").find("TRACK"), std::string::npos);
  EXPECT_TRUE(dravtest::FilesIn(ScratchFolder(m_tmp)).empty());
}

}  // namespace

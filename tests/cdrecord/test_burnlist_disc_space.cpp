// The time left on the disc in the drive, as each drive family reports it: a list that fits is
// taken (the recording's first question, the warning, comes up and is cancelled), one that does
// not is refused with message 1038 before anything is written. 80 mm, 74- and 80-minute discs,
// blank and half written; MP3s by the images they make, not by their durations cut to seconds. And a recorder that never answers the tray lock records in bounded time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "support/registry_sandbox.h"

namespace {

using namespace cdrtest;

const char* const kAllFamilies[] = {"PhilipsCDD2600", "Creative4210",   "HP7100",          "HP8100",
                                    "YamahaCRW4260",  "YamahaCRW4416E", "PlextorPX-W8220T"};
// The families that read the disc's capacity from the drive.
const char* const kMmcFamilies[] = {"HP7100", "HP8100", "YamahaCRW4260", "YamahaCRW4416E", "PlextorPX-W8220T"};

class BurnlistDiscSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
    m_tmp = m_folder.Path() + "tmp";
    std::filesystem::create_directory(m_tmp);
  }
  // A WAV of whole seconds; 1,000 Hz 8-bit mono keeps long ones small.
  std::string Song(int seconds) {
    const std::string path = m_folder.Path() + "song" + std::to_string(seconds) + ".wav";
    if (!std::filesystem::exists(path)) dravtest::WriteWav(path, std::vector<uint8_t>(static_cast<size_t>(seconds) * 1000, 0x80), 1000, 1, 8);
    return path;
  }
  std::string FreshDisc(const std::string& medium) {
    const std::string image = m_folder.Path() + "image" + std::to_string(m_discs++);
    std::filesystem::create_directory(image);
    std::ofstream(image + "/medium") << medium;
    return image;
  }
  // Copies of a third of a second of MP3, whose duration is cut to 0 seconds.
  std::vector<std::string> ShortMp3s(int count) {
    std::vector<std::string> copies;
    for (int i = 0; i < count; ++i) {
      copies.push_back(m_folder.Path() + "short" + std::to_string(i) + ".MP3");
      std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/mp3/m1_48k_stereo_noise.mp3", copies.back(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return copies;
  }
  // burnlist of songs of those lengths, then the extra files; the recording warning, when it
  // comes, is cancelled.
  ProgramRun Offer(const std::string& model, const std::string& image, const std::vector<int>& seconds,
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> files;
    for (int s : seconds) files.push_back(Song(s));
    files.insert(files.end(), extra.begin(), extra.end());
    const std::string answers = m_folder.Path() + "answers";
    std::ofstream(answers) << "dlg:488 2\n";
    return RunProgram("burnlist", files,
                      {"TAVORO_ASPI=sim:" + model + ":" + image, "TMPDIR=" + m_tmp, "TAVORO_TEST_ANSWERS=" + answers});
  }
  // The list is taken or refused, and nothing is written either way.
  void ExpectOffer(const std::string& model, const std::string& image, const std::vector<int>& seconds, bool fits,
                   const std::vector<std::string>& extra = {}) {
    SCOPED_TRACE(model + " " + testing::PrintToString(seconds) + " and " + std::to_string(extra.size()) + " more");
    const std::string cue = dravtest::ReadWhole(image + "/disc.cue");
    const size_t writes = WritingCommands(image + "/commands.log").size();
    const ProgramRun run = Offer(model, image, seconds, extra);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, std::vector<std::string>{fits ? "dialog 488" : "message 1038"});
    EXPECT_EQ(dravtest::ReadWhole(image + "/disc.cue"), cue);
    EXPECT_EQ(WritingCommands(image + "/commands.log").size(), writes);
  }

  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  std::string m_tmp;
  int m_discs = 0;
};

TEST_F(BurnlistDiscSpace, EightyMillimetreDiscOfEveryFamily) {
  // 24 minutes: two tracks and the pause between them.
  for (const char* model : kAllFamilies) {
    const std::string image = FreshDisc("disc mini\n");
    ExpectOffer(model, image, {600, 838}, true);   // 23:58 and the pause: 24:00
    ExpectOffer(model, image, {600, 839}, false);  // a second over
  }
}

TEST_F(BurnlistDiscSpace, SeventyFourMinuteDiscToTheSecond) {
  for (const char* model : kAllFamilies) {
    const std::string image = FreshDisc("disc cdr\n");
    ExpectOffer(model, image, {2219, 2219}, true);
    ExpectOffer(model, image, {2219, 2220}, false);
  }
}

TEST_F(BurnlistDiscSpace, EightyMinuteDiscTakesWhatA74MinuteOneCannot) {
  for (const char* model : kMmcFamilies) {
    const std::string image = FreshDisc("disc cdr80\n");
    ExpectOffer(model, image, {2227, 2227}, true);  // 74:14
    ExpectOffer(model, image, {2399, 2399}, true);  // 79:58 and the pause
    ExpectOffer(model, image, {2399, 2400}, false);
  }
}

TEST_F(BurnlistDiscSpace, Mp3sCountTheWholeImageTheyMake) {
  // Each MP3 lasts 14 frames of 1,152 samples at 48 kHz, shown as 0 seconds: its image takes up
  // to 27 blocks and the pause 150, 23.6 seconds for ten of them, not 20.
  const std::vector<std::string> mp3s = ShortMp3s(10);
  for (const char* model : {"HP8100", "PhilipsCDD2600"}) {
    const std::string image = FreshDisc("disc mini\n");
    ExpectOffer(model, image, {1416}, true, mp3s);
    ExpectOffer(model, image, {1420}, false, mp3s);  // fills the disc to the second by the shown times
  }
}

TEST_F(BurnlistDiscSpace, HalfWrittenDiscCountsWhatIsOnIt) {
  for (const char* model : kAllFamilies) {
    SCOPED_TRACE(model);
    const std::string image = FreshDisc("disc mini\n");
    // A minute recorded first.
    const ProgramRun first = Burnlist(model, image, m_tmp, {Song(60)});
    ASSERT_EQ(first.exitCode, 0) << testing::PrintToString(first.lines);
    // 24:00 less the minute leaves 23:00 for two more tracks and a pause before each.
    ExpectOffer(model, image, {600, 770}, true);
    ExpectOffer(model, image, {600, 790}, false);
  }
}

TEST(BurnlistTrayLock, ARecorderThatNeverAnswersTheLockRecordsAMinuteInBoundedTime) {
  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string wav = folder.Path() + "minute.wav";
  dravtest::WriteWav(wav, std::vector<uint8_t>(60 * 1000, 0x80), 1000, 1, 8);
  // Every family at once: each waits out one lock at most.
  struct Run {
    std::string model, image;
    std::unique_ptr<testsupport::ChildProcess> child;
  };
  std::vector<Run> runs;
  for (const char* model : kAllFamilies) {
    Run run{model, folder.Path() + model, nullptr};
    const std::string tmp = run.image + "-tmp";
    std::filesystem::create_directory(run.image);
    std::filesystem::create_directory(tmp);
    std::ofstream(run.image + "/medium") << "delay 1E never\n";
    run.child = std::make_unique<testsupport::ChildProcess>(
        "burnlist", std::vector<std::string>{wav},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + ProgramRuntimeFolder(), "TAVORO_ASPI=sim:" + run.model + ":" + run.image,
                                 "TMPDIR=" + tmp});
    runs.push_back(std::move(run));
  }
  for (Run& run : runs) {
    SCOPED_TRACE(run.model);
    // Without the fix every chunk waited out the lock: hours for a minute of audio.
    const std::vector<std::string> lines = run.child->ReadAllLines(150000);
    EXPECT_EQ(testsupport::ExitCode(run.child->Wait()), 0) << testing::PrintToString(lines);
    EXPECT_EQ(dravtest::ReadWhole(run.image + "/track01.cdda").size(), 60u * 75 * 2352);
    std::ifstream log(run.image + "/commands.log");
    int locks = 0;
    for (std::string line; std::getline(log, line);)
      if (line.find("cdb 1e") != std::string::npos) ++locks;
    EXPECT_LE(locks, 1) << "the lock is asked once in a recording";
  }
}

}  // namespace

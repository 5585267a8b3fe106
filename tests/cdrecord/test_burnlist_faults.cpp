// Recordings that fail: faults of the simulated drive's medium file, a full or unusable disc, no
// recorder, and links planted where the image goes. Each shows its message, leaves the tracks
// written before the fault as they were, and leaves no image behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "support/registry_sandbox.h"

namespace {

using namespace cdrtest;

constexpr const char* kMmc = "PlextorPX-W8220T";

class BurnlistFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
    m_image = m_folder.Path() + "image";
    m_tmp = m_folder.Path() + "tmp";
    std::filesystem::create_directory(m_image);
    std::filesystem::create_directory(m_tmp);
    // Three tracks of two chunks each.
    for (int i = 0; i < 3; ++i) {
      m_data.push_back(dravtest::Samples(2 * dravtest::kChunk, static_cast<uint32_t>(i + 1)));
      m_wavs.push_back(m_folder.Path() + "song" + std::to_string(i + 1) + ".wav");
      dravtest::WriteWav(m_wavs.back(), m_data.back());
    }
  }
  void Medium(const std::string& text) { std::ofstream(m_image + "/medium") << text; }
  ProgramRun Record(const std::vector<std::string>& options = {}, const char* model = kMmc) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), m_wavs.begin(), m_wavs.end());
    return Burnlist(model, m_image, m_tmp, arguments);
  }
  // Tracks 1 to intact hold their songs; nothing is left in the scratch folder.
  void ExpectTracksIntactAndNoImage(int intact) {
    for (int i = 0; i < intact; ++i)
      EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track0" + std::to_string(i + 1) + ".cdda") == dravtest::Padded(m_data[i]))
          << "track " << i + 1;
    const std::string scratch = ScratchFolder(m_tmp);
    if (std::filesystem::exists(scratch)) {
      EXPECT_TRUE(dravtest::FilesIn(scratch).empty());
    }
  }

  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  std::string m_image;
  std::string m_tmp;
  std::vector<std::vector<uint8_t>> m_data;
  std::vector<std::string> m_wavs;
};

TEST_F(BurnlistFaults, DriveFaultsEachWithItsMessage) {
  struct Case {
    const char* name;
    const char* model;
    const char* medium;
    std::vector<std::string> options;
    std::vector<std::string> messages;
    int intact;  // tracks written before the fault
  };
  // A failure in the writing names its cause, then the track it stopped at (message 1240).
  const Case cases[] = {
      {"no disc", kMmc, "disc none\n", {}, {"message 1029"}, 0},
      {"a write error in the second track", kMmc, "fail 2A after 3 3/0C/00\n", {}, {"message 1095", "message 1240"}, 1},
      {"a write error on a family that gives no code", "Creative4210", "fail 2A after 3 3/0C/00\n", {}, {"message 1095", "message 1240"}, 1},
      {"a Philips write error in the third track", "PhilipsCDD2600", "fail 2A after 4 3/0C/00\n", {}, {"message 1095", "message 1240"}, 2},
      // The Philips family tells a buffer that ran dry from other refusals.
      {"an underrun", "PhilipsCDD2600", "time-scale 1\ndelay 2A 400\n", {}, {"message 1033", "message 1240"}, 0},
      {"a refused write-parameters page", kMmc, "fail 55 5/26/00\n", {}, {"message 1031", "message 1240"}, 0},
      {"a refused Philips write-track page", "PhilipsCDD2600", "fail 55 after 2 5/26/00\n", {}, {"message 1031", "message 1240"}, 0},
      {"a refused Creative write-track command", "Creative4210", "fail E2 after 1 5/2C/00\n", {}, {"message 1031", "message 1240"}, 1},
      {"a refused flush", kMmc, "fail 35 after 1 3/0C/00\n", {}, {"message 1096", "message 1240"}, 1},
      {"a refused Philips flush", "PhilipsCDD2600", "fail 35 3/0C/00\n", {}, {"message 1096", "message 1240"}, 0},
      {"a refused Philips end of writing", "PhilipsCDD2600", "fail EA after 1 3/0C/00\n", {}, {"message 1096", "message 1240"}, 1},
      {"a refused Creative flush", "Creative4210", "fail 35 after 1 3/0C/00\n", {}, {"message 1096", "message 1240"}, 1},
      {"a refused track close", kMmc, "fail 5B after 1 3/0C/00\n", {}, {"message 1096", "message 1240"}, 1},
      {"a refused HP track close", "HP8100", "fail 5B after 1 3/0C/00\n", {}, {"message 1096", "message 1240"}, 1},
      {"a refused disc close", kMmc, "fail 5B after 3 3/0C/00\n", {"--finalize"}, {"message 1243", "message 1211"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_image);
    std::filesystem::create_directory(m_image);
    Medium(c.medium);
    const ProgramRun run = Record(c.options, c.model);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LinesStartingWith(run, "message"), c.messages);
    ExpectTracksIntactAndNoImage(c.intact);
  }
}

// A WAV file of more than two channels has no down-mix to the disc's stereo that keeps each side's
// sound on its side: it is refused before any of it is written (messages 1044 and 1380, as for a
// source that does not open, then the question whether the others go on, answered Yes), and the
// other tracks are recorded whole.
TEST_F(BurnlistFaults, AWavOfMoreThanTwoChannelsIsLeftOutAndTheOthersAreRecorded) {
  for (const uint16_t channels : {3, 4, 6}) {
    SCOPED_TRACE(channels);
    std::filesystem::remove_all(m_image);
    std::filesystem::create_directory(m_image);
    Medium("");
    dravtest::WriteWav(m_wavs[1], dravtest::Samples(channels * dravtest::kChunk, 9), 44100, channels);
    const ProgramRun run = Record();
    EXPECT_EQ(LinesStartingWith(run, "message"), (std::vector<std::string>{"message 1044", "message 1380", "message 1381", "message 1243"}));
    EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track01.cdda") == dravtest::Padded(m_data[0]));
    EXPECT_TRUE(dravtest::ReadWhole(m_image + "/track02.cdda") == dravtest::Padded(m_data[2]));
    EXPECT_FALSE(std::filesystem::exists(m_image + "/track03.cdda"));
  }
}

// However a recording ends, the drive is left with its tray free: the user takes the disc out
// after a failure as after a success. Seen from the drive, by the last tray command it was sent.
TEST_F(BurnlistFaults, EveryEndOfARecordingLeavesTheTrayFree) {
  struct Case {
    const char* name;
    const char* model;
    const char* medium;
    int exitCode;
  };
  const Case cases[] = {
      {"an MMC recording", "YamahaCRW2216E", "", 0},
      {"an HP recording", "HP8100", "", 0},
      {"a Yamaha recording", "YamahaCRW4260", "", 0},
      {"a Philips recording", "PhilipsCDD2600", "", 0},
      {"a Creative recording", "Creative4210", "", 0},
      {"an MMC write error", "YamahaCRW2216E", "fail 2A after 3 3/0C/00\n", 1},
      {"an HP write error", "HP8100", "fail 2A after 3 3/0C/00\n", 1},
      {"a Yamaha write error", "YamahaCRW4260", "fail 2A after 1 3/0C/00\n", 1},
      {"a Philips write error", "PhilipsCDD2600", "fail 2A after 4 3/0C/00\n", 1},
      {"a Creative write error", "Creative4210", "fail 2A after 3 3/0C/00\n", 1},
      {"a write error in the first chunk", "HP8100", "fail 2A 3/0C/00\n", 1},
      {"a Philips underrun", "PhilipsCDD2600", "time-scale 1\ndelay 2A 400\n", 1},
      {"a refused flush", "YamahaCRW2216E", "fail 35 after 1 3/0C/00\n", 1},
      {"a refused track close", "HP8100", "fail 5B after 1 3/0C/00\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_image);
    std::filesystem::create_directory(m_image);
    Medium(c.medium);
    const ProgramRun run = Record({}, c.model);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const std::vector<bool> locks = TrayLockCommands(m_image + "/commands.log");
    ASSERT_FALSE(locks.empty());
    EXPECT_TRUE(locks.front());
    EXPECT_FALSE(locks.back());
  }
}

TEST_F(BurnlistFaults, ClosedDiscIsRefused) {
  ASSERT_EQ(Record({"--finalize"}).exitCode, 0);
  const std::string cue = dravtest::ReadWhole(m_image + "/disc.cue");
  const ProgramRun again = Record();
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(again, "message"), std::vector<std::string>{"message 1029"});
  EXPECT_EQ(dravtest::ReadWhole(m_image + "/disc.cue"), cue);
}

TEST_F(BurnlistFaults, RefusedSpeedBeforeTheTest) {
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 0);
  Medium("fail BB 5/24/00\n");
  const ProgramRun run = Record();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(run, "message"), (std::vector<std::string>{"message 1064", "message 1036"}));
  EXPECT_FALSE(std::filesystem::exists(m_image + "/disc.cue"));
  EXPECT_EQ(RecorderSetting("CDR_MAX_SPEED_TESTED"), 0);
}

TEST_F(BurnlistFaults, EightyMillimetreDiscTooShortForTheList) {
  // A 25-minute song (1,000 Hz 8-bit mono keeps the file small) fits 60 minutes but not 24.
  const std::string longSong = m_folder.Path() + "long.wav";
  dravtest::WriteWav(longSong, std::vector<uint8_t>(25 * 60 * 1000, 0x80), 1000, 1, 8);
  Medium("disc mini\n");
  const ProgramRun run = Burnlist("PhilipsCDD2600", m_image, m_tmp, {m_wavs[0], longSong});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(run, "message"), std::vector<std::string>{"message 1038"});
  EXPECT_FALSE(std::filesystem::exists(m_image + "/disc.cue"));
}

TEST_F(BurnlistFaults, NoRecorderOnTheBus) {
  const ProgramRun run = RunProgram("burnlist", {m_wavs[0]}, {"TAVORO_ASPI=none", "TMPDIR=" + m_tmp});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(run, "message"), std::vector<std::string>{"message 1070"});
}

TEST_F(BurnlistFaults, PlantedLinksAreNeitherFollowedNorTouched) {
  const std::string target = m_folder.Path() + "precious";
  std::ofstream(target) << "keep me";
  struct Case {
    const char* name;
    bool linkIsFolder;  // the scratch folder itself is the link, else the image inside it
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"at the image path", false, {"message 1045", "message 1240"}},
      // No folder to put the image in: the user is asked for one, and cancelling ends the track.
      {"as the scratch folder", true, {"message 1080", "message 1045", "message 1240"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scratch = ScratchFolder(m_tmp);
    std::filesystem::remove_all(scratch);
    std::string link;
    if (c.linkIsFolder) {
      link = scratch;
      std::filesystem::create_directory_symlink(m_folder.Path(), link);
    } else {
      std::filesystem::create_directory(scratch);
      chmod(scratch.c_str(), 0700);
      link = scratch + "/qvtmpcdi";
      std::filesystem::create_symlink(target, link);
    }
    const ProgramRun run = Record();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LinesStartingWith(run, "message"), c.messages);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dravtest::ReadWhole(target), "keep me");
    EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
    std::filesystem::remove(link);
  }
}

// A disk that fills while a track's image is written: the image's own message, not the drive's,
// and nothing written to the disc. The child's file size limit stands for the full disk.
TEST_F(BurnlistFaults, AFullDiskWhileTheImageIsWrittenNamesTheImage) {
  const std::string limited = "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(dravtest::kChunk) + " -- \"$0\" \"$@\"";
  std::vector<std::string> arguments{"-c", limited, platform::GetProgramFolder() + "burnlist"};
  arguments.insert(arguments.end(), m_wavs.begin(), m_wavs.end());
  const ProgramRun run = RunProgram("/bin/sh", arguments, {"TAVORO_ASPI=sim:" + std::string(kMmc) + ":" + m_image, "TMPDIR=" + m_tmp});
  EXPECT_THAT(run.lines, ::testing::Contains("message 1045"));
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains("message 1031")));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
  ExpectTracksIntactAndNoImage(0);
}

TEST_F(BurnlistFaults, ImageFolderOfTheSettings) {
  // An existing folder holds the image while a track is written, and nothing afterwards.
  const std::string chosen = m_folder.Path() + "images";
  std::filesystem::create_directory(chosen);
  SetRecorderText("CD image path", chosen);
  const ProgramRun run = Record();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(dravtest::FilesIn(chosen).empty());
  ExpectTracksIntactAndNoImage(3);
  // A folder that does not exist: the Record command refuses it before anything is written.
  SetRecorderText("CD image path", m_folder.Path() + "no-such-folder/");
  const ProgramRun refused = Record();
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(refused, "message"), std::vector<std::string>{"message 1056"});
}

TEST_F(BurnlistFaults, ImageLeftByAnEarlierRunIsWipedAndTheListRecorded) {
  const std::string scratch = ScratchFolder(m_tmp);
  std::filesystem::create_directory(scratch);
  chmod(scratch.c_str(), 0700);
  std::ofstream(scratch + "/qvtmpcdi") << std::string(3 * dravtest::kChunk, 'x');
  const ProgramRun run = Record();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(LinesStartingWith(run, "message"), std::vector<std::string>{"message 1243"});
  ExpectTracksIntactAndNoImage(3);
}

// Another recording (a second program of this user's) writes its image in the scratch folder:
// this one is refused, and the other's image is left as it is.
TEST_F(BurnlistFaults, AnImageAnotherRecordingHoldsIsLeftAlone) {
  const std::string scratch = ScratchFolder(m_tmp);
  std::filesystem::create_directory(scratch);
  chmod(scratch.c_str(), 0700);
  const std::string theirs(3 * dravtest::kChunk, 'x');
  std::ofstream(scratch + "/qvtmpcdi") << theirs;
  platform::FileLock held;
  ASSERT_TRUE(held.AcquireFolder(scratch));
  const ProgramRun run = Record();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LinesStartingWith(run, "message"), (std::vector<std::string>{"message 1045", "message 1240"}));
  EXPECT_EQ(dravtest::ReadWhole(scratch + "/qvtmpcdi"), theirs);
  EXPECT_FALSE(std::filesystem::exists(m_image + "/track01.cdda"));
  // Once the other recording is over, the same list records.
  held.Release();
  const ProgramRun after = Record();
  EXPECT_EQ(after.exitCode, 0);
  ExpectTracksIntactAndNoImage(3);
}

// An image folder that other users write in too (the temporary folder, as the preferences
// store it): the image goes in a folder of this user's own there, so what another user left
// under the image's name (here a link) neither stops the recording nor is touched.
TEST_F(BurnlistFaults, AnImageFolderOthersWriteInHoldsTheImageInAFolderOfTheUsersOwn) {
  const std::string shared = m_folder.Path() + "shared";
  std::filesystem::create_directory(shared);
  chmod(shared.c_str(), 01777);
  const std::string target = m_folder.Path() + "precious";
  std::ofstream(target) << "keep me";
  std::filesystem::create_symlink(target, shared + "/qvtmpcdi");
  SetRecorderText("CD image path", shared + "/");
  const ProgramRun run = Record();
  EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(run.lines);
  ExpectTracksIntactAndNoImage(3);
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/qvtmpcdi"));
  EXPECT_EQ(dravtest::ReadWhole(target), "keep me");
  const std::string own = ScratchFolder(shared);
  EXPECT_TRUE(std::filesystem::is_directory(own));
  EXPECT_TRUE(dravtest::FilesIn(own).empty());
  struct stat info {};
  ASSERT_EQ(stat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace

namespace {

// Two recorders on the bus: the one "CDR_DEFAULT_DEVICE_NAME" names records, else device 0.
TEST(BurnlistDevices, TheNamedRecorderElseTheFirst) {
  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string hp = folder.Path() + "hp", plextor = folder.Path() + "plextor", tmp = folder.Path() + "tmp";
  for (const auto& dir : {hp, plextor, tmp}) std::filesystem::create_directory(dir);
  const std::string wav = folder.Path() + "song.wav";
  dravtest::WriteWav(wav, dravtest::Samples(dravtest::kChunk, 9));
  const std::string bus = "TAVORO_ASPI=sim:HP8100@0.0:" + hp + ";PlextorPX-W8220T@2.4:" + plextor;
  struct Case {
    const char* name;
    const char* setting;
    std::string recorded;  // the image folder that gets the track
  };
  const Case cases[] = {
      {"named", "PLEXTOR CD-R   PX-W8220T", plextor},
      {"not named", "", hp},
      {"named but not attached", "YAMAHA  CRW4260", hp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& dir : {hp, plextor}) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directory(dir);
    }
    cdrtest::SetRecorderText("CDR_DEFAULT_DEVICE_NAME", c.setting);
    const cdrtest::ProgramRun run = cdrtest::RunProgram("burnlist", {wav}, {bus, "TMPDIR=" + tmp});
    EXPECT_EQ(run.exitCode, 0);
    for (const auto& dir : {hp, plextor})
      EXPECT_EQ(std::filesystem::exists(dir + "/track01.cdda"), dir == c.recorded) << dir;
  }
}

}  // namespace

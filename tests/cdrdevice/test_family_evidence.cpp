// Each drive family writes three CD images to a simulated recorder of its own through cdrburn,
// as the player's recorder calls Dravik; the recorder's disc image shows what reached the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cdrdevice/cd_image_fixture.h"
#include "cdrdevice/cdrburn_run.h"
#include "cdrdevice/drive_family_table.h"
#include "cdrdevice/drive_doubles.h"
#include "support/registry_sandbox.h"

namespace {

using namespace dravtest;

// Twelve chunks exactly; not whole blocks; under a block.
const size_t kSizes[] = {12 * kChunk, 2 * kChunk + 3 * kBlock + 1000, 1000};
// Twelve characters in ISRC form. It is assigned to track 2 only, so it must appear in track 2's
// output line and cue entry and nowhere else.
const char kIsrc[] = "USABC9912345";

// 75 blocks per second and 4,500 per minute; 150 blocks, for example, give "00:02:00".
std::string Msf(uint32_t blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", blocks / 4500, blocks / 75 % 60, blocks % 75);
  return text;
}

// Minutes and whole seconds, with frames dropped: 4650 blocks give 4650 / 4500 = 1 minute and 150
// / 75 = 2 seconds, "1:02".
std::string MinSec(uint32_t blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%u:%02u", blocks / 4500, blocks % 4500 / 75);
  return text;
}

class FamilyEvidence : public ::testing::TestWithParam<Family> {
 protected:
  // Each WAV gets a different sample seed (i + 1), so a track swapped with another shows up as a
  // mismatch.
  void SetUp() override {
    m_image = m_folder.Path() + "image";
    std::filesystem::create_directory(m_image);
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      m_data.push_back(Samples(kSizes[i], static_cast<uint32_t>(i + 1)));
      m_wavs.push_back(m_folder.Path() + "track" + std::to_string(i + 1) + ".wav");
      WriteWav(m_wavs.back(), m_data.back());
    }
  }
  // The order is fixed: the simulator switch, the family's model and the image folder first, then
  // the options, then every WAV path.
  std::vector<std::string> Arguments(const std::string& image, std::vector<std::string> options) const {
    std::vector<std::string> arguments{"--sim", GetParam().model, image};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), m_wavs.begin(), m_wavs.end());
    return arguments;
  }

  testsupport::TempFolder m_folder;
  std::string m_image;
  // m_data[i] holds the samples written into m_wavs[i]; tests compare the disc against these.
  std::vector<std::vector<uint8_t>> m_data;
  std::vector<std::string> m_wavs;
};

TEST_P(FamilyEvidence, ThreeTracksOneWithAnIsrcClosed) {
  const Family& family = GetParam();
  // "2:" assigns the ISRC to the second track, and --close asks for the session to be completed.
  const CdrburnRun run = Cdrburn(nullptr, Arguments(m_image, {"--isrc", std::string("2:") + kIsrc, "--close"}));
  ASSERT_EQ(run.exitCode, 0) << (run.lines.empty() ? "" : run.lines.back());

  // Where the tracks lie: each after the one before and its pause.
  std::vector<uint32_t> starts, blocks;
  // Running block address: each track after the first begins family.pregap blocks after the
  // previous track's end.
  uint32_t next = 0;
  for (size_t i = 0; i < m_data.size(); ++i) {
    if (i) next += family.pregap;
    starts.push_back(next);
    // Rounds up to whole blocks, so the 1000-byte third image still takes one block.
    blocks.push_back(static_cast<uint32_t>((m_data[i].size() + kBlock - 1) / kBlock));
    next += blocks.back();
  }
  // The lead-out follows the last track with no pause.
  const uint32_t leadOut = next;

  std::vector<std::string> expected{std::string("flags ") + family.flags + " tracks 3"};
  for (size_t i = 0; i < starts.size(); ++i) {
    // Every family reads a track's own length: the next track's pause is not part of it.
    const uint32_t end = starts[i] + blocks[i];
    expected.push_back("track " + std::to_string(i + 1) + " start " + std::to_string(starts[i]) + " length " +
                       std::to_string(end - starts[i]) + " isrc " + (i == 1 ? kIsrc : "none"));
  }
  // Unlike the track lines, a toc time runs to the next track's start (which includes its pause)
  // or to the lead-out.
  for (size_t i = 0; i < starts.size(); ++i)
    expected.push_back("toc " + std::to_string(i + 1) + " " + MinSec((i + 1 < starts.size() ? starts[i + 1] : leadOut) - starts[i]));
  expected.push_back("total " + MinSec(leadOut));
  EXPECT_EQ(run.lines, expected);

  std::string cue = "REM SESSION COMPLETE\n";
  for (size_t i = 0; i < starts.size(); ++i) {
    // The "0" prefix gives two-digit names only for tracks 1 to 9, enough for three tracks.
    const std::string number = "0" + std::to_string(i + 1);
    cue += "FILE \"track" + number + ".cdda\" BINARY\n  TRACK " + number + " AUDIO\n";
    if (i == 1) cue += std::string("    ISRC ") + kIsrc + "\n";
    cue += "    REM SPEED " + std::to_string(family.speed) + "\n";
    // The first track never carries a PREGAP line, and families with no pregap write none.
    if (i && family.pregap) cue += "    PREGAP " + Msf(family.pregap) + "\n";
    cue += "    INDEX 01 00:00:00\n";
  }
  cue += "REM LEAD-OUT " + std::to_string(leadOut) + "\n";
  EXPECT_EQ(ReadWhole(m_image + "/disc.cue"), cue);
  for (size_t i = 0; i < m_data.size(); ++i)
    EXPECT_TRUE(ReadWhole(m_image + "/track0" + std::to_string(i + 1) + ".cdda") == Padded(m_data[i]))
        << "track " << i + 1 << " holds its image's data, zero-padded to a block";

  // Reading the audio back through the library gives the bytes written.
  setenv("TAVORO_ASPI", (std::string("sim:") + family.model + ":" + m_image).c_str(), 1);
  // The device finds the simulated recorder through the environment variable set just above.
  TestDevice device;
  ASSERT_EQ(device.init(nullptr), 1);
  // The byte count is passed as an unsigned short, so the buffer must stay under 65,536 bytes.
  std::vector<uint8_t> read(27 * kBlock);
  ASSERT_EQ(device.readRawAudio(starts[1], read.data(), static_cast<unsigned short>(read.size())), 1);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), m_data[1].begin()));
  // Cleared so that later tests in the process see no simulated recorder.
  unsetenv("TAVORO_ASPI");
}

// A test write reports no tracks and an unreadable toc. The image folder must end up holding only
// the command log.
TEST_P(FamilyEvidence, TestWritingChangesNothingButTheLog) {
  const CdrburnRun run = Cdrburn(nullptr, Arguments(m_image, {"--test", "--close"}));
  EXPECT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_NE(run.lines[0].find(" tracks 0"), std::string::npos) << run.lines[0];
  EXPECT_EQ(run.lines[1], "toc unreadable");
  EXPECT_EQ(FilesIn(m_image), std::vector<std::string>{"commands.log"});
}

// One instance per entry of kFamilies, each named after its model.
INSTANTIATE_TEST_SUITE_P(Families, FamilyEvidence, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return ModelTestName(info.param.model); });

}  // namespace

// What each family makes of a drive or disc in trouble, and of the chunk and ISRC edge cases,
// written through cdrburn to a simulated recorder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cdrdevice/cd_image_fixture.h"
#include "cdrdevice/cdrburn_run.h"
#include "cdrdevice/drive_family_table.h"
#include "support/registry_sandbox.h"

namespace {

using namespace dravtest;

// One row of the fault table. The name is also what turns on the extra no-disc checks. An empty
// medium writes no medium file. Each size becomes one WAV, and the first intactTracks track files
// are compared with their data.
struct Fault {
  std::string name;
  std::string medium;
  std::vector<std::string> options;
  std::vector<size_t> sizes;  // one WAV each
  int exitCode;
  std::string lastLine;              // of cdrburn's output; empty: not checked
  std::vector<std::string> inCue;    // lines the cue sheet holds
  std::vector<std::string> notInCue;
  size_t intactTracks;               // track files that hold their WAV's data
};

// Rows depend on the family for the underrun device code and for the command named in the fixation
// failure. The chunk lengths exercise the last chunk at full size, just over, whole blocks, just
// under a block and four bytes.
std::vector<Fault> FaultsOf(const Family& family) {
  const std::vector<size_t> chunkLengths{kChunk, kChunk + 4, 2 * kBlock, kBlock - 4, 4};
  return {
      {"last chunk at each length", "", {"--close"}, chunkLengths, 0, "", {"REM SESSION COMPLETE"}, {"DAMAGED"}, 5},
      {"junk after 40h", "", {"--isrc", "1:@XYZ12345678"}, {kChunk}, 0, "toc unreadable", {}, {"ISRC"}, 1},
      {"a malformed ISRC", "", {"--isrc", "1:US-BC9912345"}, {kChunk}, 1, "error: setISRCcode (device code 0)", {}, {}, 0},
      {"99 one-block tracks", "", {"--close"}, std::vector<size_t>(99, 4), 0, "", {"  TRACK 99 AUDIO"}, {}, 99},
      {"a blank CD-RW", "disc cdrw\n", {}, {kChunk}, 0, "toc unreadable", {"REM SESSION OPEN"}, {}, 1},
      {"no disc", "disc none\n", {}, {kChunk}, 1, "", {}, {}, 0},
      {"a refused chunk", "fail 2A after 5 3/0C/00\n", {}, {3 * kChunk, 12 * kChunk}, 1,
       "error: writeToCurrentTrack (device code 7)", {"  TRACK 01 AUDIO"}, {"DAMAGED"}, 1},
      {"an underrun", "time-scale 1\ndelay 2A 400\n", {}, {3 * kChunk}, 1,
       "error: writeToCurrentTrack (device code " + std::to_string(family.underrunCode) + ")",
       {"    REM DAMAGED buffer underrun"}, {}, 0},
      {"a refused fixation", std::string("fail ") + family.fixation + " 3/0C/00\n", {"--close"}, {kChunk}, 1,
       "error: writeTOC (device code 8)", {"REM SESSION OPEN", "  TRACK 01 AUDIO"}, {}, 1},
  };
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class FamilyFaults : public ::testing::TestWithParam<Family> {};

TEST_P(FamilyFaults, AsATable) {
  const Family& family = GetParam();
  // Each row gets its own folder and image, so no file from an earlier row can satisfy a later
  // one.
  for (const Fault& fault : FaultsOf(family)) {
    SCOPED_TRACE(fault.name);
    testsupport::TempFolder folder;
    const std::string image = folder.Path() + "image";
    std::filesystem::create_directory(image);
    if (!fault.medium.empty()) std::ofstream(image + "/medium") << fault.medium;
    std::vector<std::string> arguments{"--sim", family.model, image};
    arguments.insert(arguments.end(), fault.options.begin(), fault.options.end());
    std::vector<std::vector<uint8_t>> data;
    for (size_t i = 0; i < fault.sizes.size(); ++i) {
      // Seeds start at 7, so these samples differ from the evidence test's.
      data.push_back(Samples(fault.sizes[i], static_cast<uint32_t>(i + 7)));
      arguments.push_back(folder.Path() + "t" + std::to_string(i + 1) + ".wav");
      WriteWav(arguments.back(), data.back());
    }
    const CdrburnRun run = Cdrburn(nullptr, arguments);
    EXPECT_EQ(run.exitCode, fault.exitCode);
    if (!fault.lastLine.empty()) {
      ASSERT_FALSE(run.lines.empty());
      EXPECT_EQ(run.lines.back(), fault.lastLine);
    }
    // Any failing exit must end with a line starting with "error: " (seven characters).
    if (fault.exitCode) {
      EXPECT_EQ(run.lines.empty() ? "" : run.lines.back().substr(0, 7), "error: ");
    }
    const std::string cue = ReadWhole(image + "/disc.cue");
    // The appended newline means an entry matches only where a cue line ends with it.
    for (const auto& line : fault.inCue) EXPECT_NE(cue.find(line + "\n"), std::string::npos) << line << "\n" << cue;
    for (const auto& text : fault.notInCue) EXPECT_EQ(cue.find(text), std::string::npos) << text << "\n" << cue;
    for (size_t i = 0; i < fault.intactTracks; ++i) {
      char name[32];
      // Names run from track01.cdda up to track99.cdda.
      std::snprintf(name, sizeof name, "/track%02zu.cdda", i + 1);
      EXPECT_TRUE(ReadWhole(image + name) == Padded(data[i])) << name;
    }
    if (fault.name == "no disc") {
      const std::string log = ReadWhole(image + "/commands.log");
      // At most one command with opcode 00 (TEST UNIT READY) may appear, and the cue sheet must be
      // empty.
      EXPECT_LE(Count(log, " cdb 00 "), 1u) << "no disc is no reason to wait for the drive";
      EXPECT_EQ(cue, "");
    }
  }
}

// The first run writes for real at 1x. The second simulates at 2x and must add no file, leaving
// exactly the first run's three.
TEST(PhilipsFamily, SimulatedWritingKeepsTheSpeedAndTheSpeedKeepsSimulatedWriting) {
  testsupport::TempFolder folder;
  const std::string image = folder.Path() + "image";
  std::filesystem::create_directory(image);
  const std::string wav = folder.Path() + "t.wav";
  WriteWav(wav, Samples(kChunk, 3));
  // Set to 1x, written for real: the track is written at 1x.
  EXPECT_EQ(Cdrburn(nullptr, {"--sim", "PhilipsCDD2600", image, "--speed", "1", wav}).exitCode, 0);
  EXPECT_NE(ReadWhole(image + "/disc.cue").find("REM SPEED 1\n"), std::string::npos);
  // Set to 2x while simulating: nothing is written.
  EXPECT_EQ(Cdrburn(nullptr, {"--sim", "PhilipsCDD2600", image, "--speed", "2", "--test", wav}).exitCode, 0);
  EXPECT_EQ(FilesIn(image), (std::vector<std::string>{"commands.log", "disc.cue", "track01.cdda"}));
}

// One WAV is mono at 44.1 kHz and the other is stereo at 48 kHz. Each must fail with a single
// exact error line, before anything but the command log reaches the image.
TEST(Cdrburn, RefusesImagesThatAreNotCdAudio) {
  testsupport::TempFolder folder;
  const std::string image = folder.Path() + "image";
  std::filesystem::create_directory(image);
  const std::string mono = folder.Path() + "mono.wav", rate = folder.Path() + "rate.wav";
  WriteWav(mono, Samples(4000, 1), 44100, 1, 16);
  WriteWav(rate, Samples(4000, 1), 48000, 2, 16);
  for (const auto& wav : {mono, rate}) {
    const CdrburnRun run = Cdrburn(nullptr, {"--sim", "HP8100", image, wav});
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0], "error: " + wav + " is not a CD image: not 44.1 kHz 16-bit stereo PCM");
  }
  EXPECT_EQ(FilesIn(image), std::vector<std::string>{"commands.log"});
}

// One instance per family, named after its model.
INSTANTIATE_TEST_SUITE_P(Families, FamilyFaults, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return ModelTestName(info.param.model); });

}  // namespace

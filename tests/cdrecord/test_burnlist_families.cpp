// One simulated recorder of each drive family records the same track list through burnlist: the
// disc image must equal what cdrburn writes for the same audio, each WAV's track must hold its
// samples and the MP3's and track file's the player's own CD-image conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "support/registry_sandbox.h"

namespace {

using namespace cdrtest;

struct Family {
  const char* model;
  bool pregaps;  // each track after the first begins with a two-second pause
};

const Family kFamilies[] = {
    {"PhilipsCDD2600", true}, {"Creative4210", true},   {"HP7100", false},          {"HP8100", true},
    {"YamahaCRW4260", true},  {"YamahaCRW4416E", true}, {"PlextorPX-W8220T", true},
};

// The list's audio, made once: three WAVs (one sample frame; exactly five chunks; an odd
// length), an MP3, and a track file, with the CD images the player's conversion makes of the
// last two.
class RecordedList {
 public:
  static RecordedList& Get() {
    static RecordedList list;
    return list;
  }
  std::vector<std::string> files;       // what burnlist records
  std::vector<std::string> cdImages;    // the same audio as CD-image WAVs, for cdrburn
  std::vector<std::string> trackBytes;  // what each track of the disc must hold
  bool ready = false;

 private:
  RecordedList() {
    const std::string dir = m_folder.Path();
    const size_t sizes[] = {4, 5 * dravtest::kChunk, 2 * dravtest::kChunk + 1001};
    for (size_t i = 0; i < std::size(sizes); ++i) {
      const std::string wav = dir + "song" + std::to_string(i + 1) + ".wav";
      dravtest::WriteWav(wav, dravtest::Samples(sizes[i], static_cast<uint32_t>(i + 7)));
      files.push_back(wav);
      cdImages.push_back(wav);
    }
    files.push_back(std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3");
    const std::string track = dir + "track.vqt";
    if (RunProgram("trackgen", {"--song", std::string(TAVORO_TEST_DATA) + "/wav/sweep_s16_stereo_22050.wav", track}).exitCode != 0) return;
    files.push_back(track);
    for (size_t i = 3; i < files.size(); ++i) {
      const std::string image = dir + "image" + std::to_string(i) + ".wav";
      if (RunProgram("mediaconv", {files[i], image}).exitCode != 0) return;
      cdImages.push_back(image);
    }
    for (const auto& image : cdImages) trackBytes.push_back(PaddedBlocks(WavSamples(image)));
    ready = true;
  }
  testsupport::TempFolder m_folder;
};

class BurnlistFamily : public ::testing::TestWithParam<Family> {
 protected:
  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
};

TEST_P(BurnlistFamily, RecordsTheListAsCdrburnWritesItAndClosesTheDisc) {
  const Family& family = GetParam();
  const RecordedList& list = RecordedList::Get();
  ASSERT_TRUE(list.ready);
  // The drive's speeds count as tested: no speed test runs before the recording.
  SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string burned = m_folder.Path() + "burned";
  const std::string reference = m_folder.Path() + "reference";
  const std::string tmp = m_folder.Path() + "tmp";
  for (const auto& dir : {burned, reference, tmp}) std::filesystem::create_directory(dir);

  std::vector<std::string> arguments{"--finalize"};
  arguments.insert(arguments.end(), list.files.begin(), list.files.end());
  const ProgramRun run = Burnlist(family.model, burned, tmp, arguments);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"dialog 488", "message 1243", "message 1067"}));

  std::vector<std::string> cdrburn{"--sim", family.model, reference, "--close"};
  cdrburn.insert(cdrburn.end(), list.cdImages.begin(), list.cdImages.end());
  ASSERT_EQ(RunProgram("cdrburn", cdrburn).exitCode, 0);

  const std::string cue = dravtest::ReadWhole(burned + "/disc.cue");
  EXPECT_EQ(cue, dravtest::ReadWhole(reference + "/disc.cue"));
  EXPECT_NE(cue.find("REM SESSION COMPLETE"), std::string::npos);
  EXPECT_EQ(cue.find("DAMAGED"), std::string::npos) << cue;
  size_t pregaps = 0;
  for (size_t at = 0; (at = cue.find("PREGAP 00:02:00", at)) != std::string::npos; ++at) ++pregaps;
  EXPECT_EQ(pregaps, family.pregaps ? list.files.size() - 1 : 0u);
  for (size_t i = 0; i < list.trackBytes.size(); ++i) {
    SCOPED_TRACE(list.files[i]);
    const std::string name = "/track" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".cdda";
    const std::string recorded = dravtest::ReadWhole(burned + name);
    EXPECT_EQ(recorded.size(), list.trackBytes[i].size());
    EXPECT_TRUE(recorded == list.trackBytes[i]);
    EXPECT_TRUE(recorded == dravtest::ReadWhole(reference + name));
  }
  // The image and the private folder's contents are gone.
  EXPECT_TRUE(dravtest::FilesIn(tmp + "/tavoro-" + std::to_string(getuid())).empty());
}

INSTANTIATE_TEST_SUITE_P(Families, BurnlistFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return dravtest::ModelTestName(info.param.model); });

}  // namespace

namespace {

// A drive whose buffer drains in real time: the tracks end by the flush that empties the buffer,
// never cut for an underrun.
TEST(BurnlistDraining, TracksEndedByTheFlushAreWhole) {
  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string image = folder.Path() + "image";
  std::filesystem::create_directory(image);
  std::filesystem::create_directory(folder.Path() + "tmp");
  // Drained at an eighth of real time: the 8x drive then empties a chunk in a third of a second,
  // not 42 ms, which a sanitizer build among other test processes can miss between two writes,
  // while the tracks still end only by the flush.
  std::ofstream(image + "/medium") << "time-scale 0.125\n";
  const std::vector<uint8_t> data = dravtest::Samples(5 * dravtest::kChunk, 5);
  const std::string wav = folder.Path() + "song.wav";
  dravtest::WriteWav(wav, data);
  const cdrtest::ProgramRun run = cdrtest::Burnlist("PlextorPX-W8220T", image, folder.Path() + "tmp", {wav, wav});
  EXPECT_EQ(run.exitCode, 0);
  const std::string cue = dravtest::ReadWhole(image + "/disc.cue");
  EXPECT_EQ(cue.find("DAMAGED"), std::string::npos) << cue;
  EXPECT_TRUE(dravtest::ReadWhole(image + "/track02.cdda") == dravtest::Padded(data));
}

}  // namespace

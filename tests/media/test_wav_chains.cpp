// The WAV CD-image chain against sox's conversions of the same files, and WAV playback through
// the wave device's WAV-file output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "media/cd_image_length.h"
#include "media/wav_cd_image_chain.h"
#include "media/wav_media.h"
#include "support/file_bytes.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::RecordingService;
using engine::testing::TempFolder;
using namespace wav_test;

// Runs a CD-image conversion of input into output; the events the owner saw.
std::vector<std::string> Convert(const std::string& input, const std::string& output) {
  RecordingService service;
  media::CWavCdImageChain chain(&service);
  EXPECT_EQ(chain.Open(input), 0);
  EXPECT_EQ(chain.OpenOutput(output), 0);
  EXPECT_EQ(chain.OpenOutput(output), 0) << "a second OpenOutput keeps the open file";
  EXPECT_EQ(chain.Play(), 0);
  EXPECT_EQ(chain.GetSourceBuffer()->GetCapacity(), media::CWavCdImageChain::kDefaultSourceRing);
  EXPECT_EQ(service.stopped.Wait(20000), platform::WaitResult::Signaled);
  EXPECT_TRUE(chain.IsCompleted());
  chain.Close();
  return service.Events();
}

struct CdCase {
  const char* name;
  double minSnrDb;  // against sox's high-quality conversion, edges left out
};

// Fixtures from tools/fixtures/make_wav_fixtures.sh. Measured: 55 dB for the 8-bit inputs
// (their quantisation noise is resampled differently), 65 to 68 dB for the 16-bit ones.
const CdCase kCdCases[] = {
    {"sine_u8_mono_8000", 50.0},      {"sine_s16_mono_11025", 60.0}, {"sweep_s16_stereo_22050", 60.0},
    {"sine_u8_stereo_32000", 50.0},   {"sweep_s16_mono_48000", 60.0},
};

class WavCdImage : public testing::TestWithParam<CdCase> {};

TEST_P(WavCdImage, MatchesSoxResampling) {
  const CdCase& c = GetParam();
  TempFolder folder(std::string("wav_cd_") + c.name);
  const std::string out = folder.File("cd.wav");
  const std::string input = DataPath(std::string(c.name) + ".wav");
  const std::vector<std::string> events = Convert(input, out);
  EXPECT_EQ(events.back(), "stopped 1");

  const std::vector<uint8_t> file = ReadFile(out);
  ASSERT_GE(file.size(), 46u);
  const std::vector<uint8_t> cdFormat = FmtBody(1, 2, 44100, 16, 18);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.begin() + 38), cdFormat);
  const std::vector<int16_t> produced = Samples16(file);
  const std::vector<int16_t> reference = Samples16(ReadFile(DataPath(std::string(c.name) + ".cd.wav")));
  // Same duration within two sample frames of rounding.
  EXPECT_NEAR(static_cast<double>(produced.size()), static_cast<double>(reference.size()), 4.0);
  // The recorder's fit check takes the bound for the image's length: never short of it, and
  // over by no more than the resampler's rounding.
  const std::optional<uint64_t> bound = media::MostCdImageFrames(input);
  ASSERT_TRUE(bound.has_value());
  EXPECT_LE(produced.size() / 2, *bound);
  EXPECT_LE(*bound, produced.size() / 2 + 4);
  const double snr = SnrDb(produced, reference, 2000);
  std::printf("%-24s SNR %.1f dB (bound %.0f)\n", c.name, snr, c.minSnrDb);
  EXPECT_GT(snr, c.minSnrDb);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WavCdImage, testing::ValuesIn(kCdCases),
                         [](const testing::TestParamInfo<CdCase>& info) { return std::string(info.param.name); });

TEST(WavCdImage, CdAudioInputComesOutUnchanged) {
  TempFolder folder("wav_cd_same");
  const std::string input = DataPath("sine_s16_stereo_44100.wav");
  Convert(input, folder.File("cd.wav"));
  EXPECT_EQ(Samples16(ReadFile(folder.File("cd.wav"))), Samples16(ReadFile(input)));
}

// A WAV of over 2 GiB (a long recording; here a sparse file) is as long as its samples, not
// counted from a length read as negative.
TEST(WavCdImage, AWavOfOver2GiBIsAsLongAsItsSamples) {
  TempFolder folder("wav_cd_long");
  const std::string path = folder.File("long.wav");
  const uint32_t dataBytes = 3000000000u;
  std::vector<uint8_t> header = Riff({Fmt(2, 44100, 16), Data({})});
  for (int i = 0; i < 4; ++i) {
    header[4 + i] = static_cast<uint8_t>((dataBytes + 36) >> (8 * i));
    header[40 + i] = static_cast<uint8_t>(dataBytes >> (8 * i));
  }
  testsupport::WriteFileBytes(path, header);
  std::filesystem::resize_file(path, header.size() + dataBytes);
  EXPECT_EQ(media::MostCdImageFrames(path), std::optional<uint64_t>(dataBytes / 4));
}

TEST(WavCdImage, EmptyDataGivesAnEmptyImage) {
  TempFolder folder("wav_cd_empty");
  testsupport::WriteFileBytes(folder.File("empty.wav"), Riff({Fmt(1, 22050, 8), Data({})}));
  for (int run = 0; run < 20; ++run) {
    EXPECT_EQ(Convert(folder.File("empty.wav"), folder.File("cd.wav")).back(), "stopped 1");
    EXPECT_EQ(ReadFile(folder.File("cd.wav")).size(), 46u);
  }
}

TEST(WavCdImage, DamagedInputFailsOpenAndTellsTheOwner) {
  TempFolder folder("wav_cd_bad");
  testsupport::WriteFileBytes(folder.File("bad.wav"), Riff({Fmt(0, 44100, 16), Data(Ramp(400))}));
  RecordingService service;
  media::CWavCdImageChain chain(&service);
  EXPECT_EQ(chain.Open(folder.File("bad.wav")), engine::kErrInvalidFile);
  // The reader says why, then the chain reports the error.
  EXPECT_EQ(service.Events(),
            (std::vector<std::string>{"text 0 channels: WAV files of 1 to 8 channels are played", "error -7"}));
  EXPECT_EQ(chain.OpenOutput(folder.File("cd.wav")), engine::kErrMissing);
  EXPECT_EQ(chain.Play(), engine::kErrMissing);
}

TEST(WavCdImage, UnprepareClosesTheOutputAndPauseAllKeepsIt) {
  TempFolder folder("wav_cd_unprepare");
  RecordingService service;
  media::CWavCdImageChain chain(&service);
  ASSERT_EQ(chain.Open(DataPath("sine_s16_mono_11025.wav")), 0);
  ASSERT_EQ(chain.OpenOutput(folder.File("a.wav")), 0);
  ASSERT_EQ(chain.Prepare(), 0);
  EXPECT_EQ(chain.PauseAll(), 0);
  EXPECT_TRUE(chain.IsOutputOpen());
  EXPECT_EQ(chain.Unprepare(), 0);
  EXPECT_FALSE(chain.IsOutputOpen());
  chain.Close();
  EXPECT_EQ(chain.GetSourceBuffer(), nullptr);
  EXPECT_EQ(chain.GetOutputBuffer(), nullptr);
}

TEST(WavPlayback, PlaysTheSamplesOfTheFile) {
  TempFolder folder("wav_playback");
  const std::string played = folder.File("played.wav");
  // A copy as a writer into a pipe leaves it: RIFF and "data" sizes 0xFFFFFFFF.
  const std::string piped = folder.File("piped.wav");
  std::vector<uint8_t> pipedBytes = ReadFile(DataPath("sine_s16_stereo_44100.wav"));
  ASSERT_GE(pipedBytes.size(), 44u);
  for (ptrdiff_t at : {4, 40}) std::fill_n(pipedBytes.begin() + at, 4, 0xFF);
  testsupport::WriteFileBytes(piped, pipedBytes);
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  for (const std::string& path : {DataPath("sine_s16_stereo_44100.wav"), DataPath("sine_s16_mono_11025.wav"),
                                  DataPath("sine_u8_mono_8000.wav"), piped}) {
    SCOPED_TRACE(path);
    RecordingService service;
    {
      media::CWavMedia media(&service);
      ASSERT_EQ(media.Open(path), 0);
      ASSERT_EQ(media.Play(), 0);
      ASSERT_EQ(service.stopped.Wait(20000), platform::WaitResult::Signaled);
      media.Close();
    }
    const std::vector<uint8_t> input = ReadFile(path);
    const std::vector<uint8_t> output = ReadFile(played);
    ASSERT_GE(output.size(), 44u);
    // The device writes a 44-byte header; the file under test has one too.
    EXPECT_EQ(std::vector<uint8_t>(output.begin() + 44, output.end()), std::vector<uint8_t>(input.begin() + 44, input.end()));
  }
  setenv("TAVORO_AUDIO", "null", 1);
}

TEST(WavPlayback, DamagedFileFailsOpen) {
  TempFolder folder("wav_playback_bad");
  testsupport::WriteFileBytes(folder.File("bad.wav"), Riff({Fmt(2, 44100, 16)}));
  RecordingService service;
  media::CWavMedia media(&service);
  EXPECT_EQ(media.Open(folder.File("bad.wav")), engine::kErrInvalidFile);
  EXPECT_EQ(service.Events(), (std::vector<std::string>{"text no \"data\" chunk", "error -7"}));
  EXPECT_EQ(media.Play(), engine::kErrMissing);
}

}  // namespace

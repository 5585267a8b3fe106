// Track files through mediaconv, which runs the product's track chains: with --native a
// generated track decodes to exactly the samples of its raw stream; without, every codec and
// rate becomes a CD-audio image.
#include <gtest/gtest.h>

#include <cstring>

#include "support/file_bytes.h"
#include "tests/tracks/track_fixtures.h"

namespace {

using tracktest::Data;

// The arguments are pasted into a shell command line, which is why callers wrap paths in single
// quotes. The raw status from std::system is turned into the process's exit code.
int Mediaconv(const std::string& arguments) {
  const std::string command = std::string(MEDIACONV_PATH) + " " + arguments;
  const int status = std::system(command.c_str());
  return testsupport::ExitCode(status);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to uint32_t before the shift by 24, so the shift never lands in an
  // int's sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Where the "data" chunk's samples begin; 0 when there is none.
size_t DataAt(const std::vector<uint8_t>& wav) {
  // RIFF chunks start after the 12-byte file header. Each has an 8-byte head whose size word gives
  // the step to the next one. The walk stops when fewer than 8 bytes remain.
  for (size_t at = 12; at + 8 <= wav.size(); at += 8 + Le32(wav, at + 4))
    if (std::memcmp(&wav[at], "data", 4) == 0) return at + 8;
  // 0 cannot be a real sample start, because chunks begin at 12 at the earliest.
  return 0;
}

std::vector<uint8_t> Samples(const std::vector<uint8_t>& wav) {
  const size_t at = DataAt(wav);
  // Takes everything from the data chunk to the end of the file, not only the chunk's declared
  // size. An empty vector means no data chunk was found.
  return at != 0 ? std::vector<uint8_t>(wav.begin() + static_cast<ptrdiff_t>(at), wav.end()) : std::vector<uint8_t>{};
}

// Every codec the tests use, at several rates, channel counts and sample formats, so that each
// decode and resampling path runs.
const char* const kInputs[] = {
    "aac/sine_stereo_24000.aac", "aac/pluck_mono_22050.aac", "ac3/stereo_48k_128k_coupled.ac3",
    "ac3/mono_32k_192k.ac3",     "mp3/m1_44k_joint_sweep.mp3", "mp3/m2_16k_mono_sine_crc.mp3",
    "wav/sine_s16_stereo_44100.wav", "wav/sweep_s16_mono_48000.wav", "wav/sine_u8_stereo_32000.wav",
};

TEST(TrackConversion, NativeDecodeEqualsTheRawStreamsDecode) {
  tracktest::Folder folder("native");
  for (const char* input : kInputs) {
    const std::string track = folder.File("t.qv1");
    ASSERT_EQ(tracktest::Trackgen("--song " + Data(input), track), 0) << input;
    // The reference: mediaconv decoding the raw stream directly, which the track's decode must
    // match byte for byte.
    ASSERT_EQ(Mediaconv("--native '" + Data(input) + "' '" + folder.File("raw.wav") + "'"), 0) << input;
    ASSERT_EQ(Mediaconv("--native '" + track + "' '" + folder.File("track.wav") + "'"), 0) << input;
    const std::vector<uint8_t> raw = testsupport::ReadFileBytes(folder.File("raw.wav"));
    const std::vector<uint8_t> fromTrack = testsupport::ReadFileBytes(folder.File("track.wav"));
    ASSERT_GT(raw.size(), 44u) << input;
    EXPECT_EQ(Le32(fromTrack, 24), Le32(raw, 24)) << input;            // rate
    EXPECT_EQ(fromTrack[22], raw[22]) << input;                         // channels
    EXPECT_TRUE(Samples(fromTrack) == Samples(raw)) << input << ": " << Samples(fromTrack).size() << " bytes against "
                                                     << Samples(raw).size();
  }
}

TEST(TrackConversion, CdImageOfEveryCodecAndRateIsCdAudio) {
  tracktest::Folder folder("cd");
  for (const char* input : kInputs) {
    const std::string track = folder.File("t.vqt");
    // First layout, written under the .vqt name, then converted once to a CD image and once
    // natively.
    ASSERT_EQ(tracktest::Trackgen("--layout 1 --song " + Data(input), track), 0) << input;
    const std::string image = folder.File("image.wav");
    ASSERT_EQ(Mediaconv("'" + track + "' '" + image + "'"), 0) << input;
    // As long as the song file's own decode: its length in CD audio, to within 1 %.
    ASSERT_EQ(Mediaconv("--native '" + track + "' '" + folder.File("native.wav") + "'"), 0) << input;
    const std::vector<uint8_t> native = testsupport::ReadFileBytes(folder.File("native.wav"));
    const double nativeSeconds =
        static_cast<double>(Samples(native).size()) / (Le32(native, 24) * native[22] * 2);
    // 176400 bytes a second is 44100 Hz × 2 channels × 2 bytes. The tolerance of 1 % plus 2 ms
    // keeps very short inputs from failing on rounding.
    EXPECT_NEAR(static_cast<double>(Samples(testsupport::ReadFileBytes(image)).size()) / 176400, nativeSeconds,
                0.01 * nativeSeconds + 0.002)
        << input;
    const std::vector<uint8_t> wav = testsupport::ReadFileBytes(image);
    ASSERT_GT(wav.size(), 44u) << input;
    EXPECT_EQ(Le32(wav, 24), 44100u) << input;
    EXPECT_EQ(wav[22], 2) << input;
    // Offset 34 is bits per sample, so the image is 16-bit.
    EXPECT_EQ(wav[34], 16) << input;
    const size_t at = DataAt(wav);
    ASSERT_NE(at, 0u) << input;
    // The data chunk's size field equals the bytes left in the file, so the data chunk is last. A
    // multiple of 4 means whole 16-bit stereo frames.
    EXPECT_EQ(Le32(wav, at - 4), wav.size() - at) << input;
    EXPECT_EQ((wav.size() - at) % 4, 0u) << input;
  }
}

TEST(TrackConversion, RefusedTracksExitWithTheReadersCode) {
  tracktest::Folder folder("refused");
  const std::string partial = folder.File("p.qvd");
  ASSERT_EQ(tracktest::Trackgen("--partial qvp://x --song " + Data("aac/sine_mono_8000.aac"), partial), 0);
  // Both a download in progress and a master file end with exit code 1; stderr is thrown away.
  EXPECT_EQ(Mediaconv("'" + partial + "' '" + folder.File("o.wav") + "' 2>/dev/null"), 1);
  // A refused conversion leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("o.wav")));
  const std::string master = folder.File("m.vqm");
  ASSERT_EQ(tracktest::Trackgen("--master --song " + Data("aac/sine_mono_8000.aac"), master), 0);
  EXPECT_EQ(Mediaconv("'" + master + "' '" + folder.File("o.wav") + "' 2>/dev/null"), 1);
}

}  // namespace

namespace {

TEST(TrackConversion, TheSampleTrackIsSignedAndConverts) {
  // The sample track is found relative to the test data folder.
  const std::string sample = std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1";
  tracktest::Folder folder("sample");
  ASSERT_EQ(Mediaconv("'" + sample + "' '" + folder.File("w.wav") + "'"), 0);
  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(folder.File("w.wav"));
  // About three seconds of CD audio.
  EXPECT_NEAR(static_cast<double>(wav.size()), 3.0 * 176400, 0.2 * 176400);
}

}  // namespace

// Choosing among a track's song files when it opens with the choice left to the user: the
// dialog's OK selects the chosen song file in the media object, which then plays as mediaconv
// decodes that file; Cancel leaves no media and no message; an open that skips the choice shows
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/media_format.h"
#include "engine/media_node.h"
#include "support/file_bytes.h"
#include "support/test_data_dir.h"
#include "tests/app/player_fixture.h"

namespace {

// The Qt application comes from the engine tests' environment in the same program.

class SelectAudioImageInEngine : public apptest::InProcessPlayer {
 protected:
  // A track of two song files: a clip of the mono 8 kHz WAV (64 kbit/s) and the whole stereo
  // 44.1 kHz one (1411 kbit/s).
  std::string TwoSongTrack() {
    const std::string path = File("two.vqt");
    const std::string command = std::string(TRACKGEN_PATH) + " --song " + tavoro_test_data("wav/sine_u8_mono_8000.wav") +
                                ",clip --song " + tavoro_test_data("wav/sine_s16_stereo_44100.wav") + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }
  int CurrentBitrate() {
    engine::CMediaFormat format;
    if (!Engine().GetMedia() || Engine().GetMedia()->GetCurrentSongFileInfo(&format) != 0) return -1;
    return static_cast<int>(format.GetBitrate());
  }
};

TEST_F(SelectAudioImageInEngine, OkSelectsTheChosenSongFileAndCancelLeavesNoMedia) {
  const std::string track = TwoSongTrack();
  struct Case {
    const char* name;
    const char* answers;
    int result;
    bool media;
  };
  const Case cases[] = {
      {"OK on the preselected entire song", "dlg:502 1\n", 0, true},
      {"Cancel", "dlg:502 2\n", -32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAnswers(c.answers);
    EXPECT_EQ(Engine().OpenFile(track, 0), c.result);
    if (c.result != 0) Engine().CloseMedia();
    EXPECT_EQ(Engine().GetMedia() != nullptr, c.media);
    if (c.media) {
      EXPECT_GT(CurrentBitrate(), 1000) << "the 44.1 kHz stereo song file";
    }
  }
  // Skipping the choice asks nothing: no answer is left, and none is taken.
  WriteAnswers("");
  EXPECT_EQ(Engine().OpenFile(track, 1), 0);
  EXPECT_NE(Engine().GetMedia(), nullptr);
}

// The first frames of a 44.1 kHz stereo 16-bit WAV fixture with its plain 44-byte header, as a
// WAV file of their own.
std::string ShortenedWav(const std::string& source, uint32_t frames, const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::ReadFileBytes(source);
  const uint32_t dataBytes = frames * 4;
  if (bytes.size() < 44 + size_t{dataBytes}) return "";
  bytes.resize(44 + dataBytes);
  const uint32_t riffBytes = 36 + dataBytes;
  std::memcpy(&bytes[4], &riffBytes, 4);
  std::memcpy(&bytes[40], &dataBytes, 4);
  testsupport::WriteFileBytes(path, bytes);
  return path;
}

// Two PCM song files of the same rate (44.1 kHz stereo, 1411 kbit/s) with different sounds (and
// lengths): what is played to the WAV-file backend is the chosen file as mediaconv decodes it.
TEST_F(SelectAudioImageInEngine, OkPlaysTheChosenSongFileOfAClipAndSongMix) {
  const std::string sine = tavoro_test_data("wav/sine_s16_stereo_44100.wav");
  const std::string sweep = ShortenedWav(tavoro_test_data("wav/sweep_s16_stereo_22050.cd.wav"), 13230, File("sweep.wav"));
  ASSERT_FALSE(sweep.empty());
  struct Case {
    const char* name;
    std::string songs;  // trackgen's song options
    const char* answers;
    const std::string* played;
  };
  const Case cases[] = {
      {"equal rates: the first, a whole song", "--song " + sweep + " --song " + sine + ",clip", "dlg:502 1\n", &sweep},
      {"equal rates: the first, a clip", "--song " + sine + ",clip --song " + sweep, "dlg:502 1\n", &sine},
      {"the first, a song, as its clip", "--song " + sweep + " --song " + sine, "dlg:502 1130 1\n", &sweep},
  };
  const std::string played = File("played.wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string track = File("mix.vqt"), reference = File("reference.wav");
    const std::string made = std::string(TRACKGEN_PATH) + " " + c.songs + " '" + track + "'";
    ASSERT_EQ(std::system(made.c_str()), 0) << made;
    const std::string decoded = std::string(MEDIACONV_PATH) + " --native '" + *c.played + "' '" + reference + "'";
    ASSERT_EQ(std::system(decoded.c_str()), 0) << decoded;
    WriteAnswers(c.answers);
    setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
    // What an open with Ctrl held does: the choice, then play.
    ASSERT_EQ(Engine().OpenFile(track, 0), 0);
    ASSERT_EQ(Engine().Play(), 0);
    ASSERT_TRUE(PumpUntilStopped());
    const std::vector<uint8_t> expected = testsupport::WavData(reference);
    ASSERT_GT(expected.size(), 10000u);
    const std::vector<uint8_t> heard = testsupport::WavData(played);
    EXPECT_TRUE(heard == expected) << heard.size() << " bytes played, " << expected.size() << " decoded";
    Engine().CloseMedia();
  }
}

}  // namespace

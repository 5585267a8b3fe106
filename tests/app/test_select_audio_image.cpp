// Choosing among a track's song files when it opens with the choice left to the user: the
// dialog's OK selects the chosen song file in the media object, Cancel leaves no media and no
// message; an open that skips the choice shows nothing.
#include <gtest/gtest.h>

#include "engine/media_format.h"
#include "engine/media_node.h"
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

}  // namespace

// Track states: the probe of each kind of file in each letter case of its extension, and the
// icon table.
#include "organizer/track_state.h"
#include "catalogue_fixture.h"

namespace {

using catalogue_test::Copy;

// Every address here has a stream scheme: QVVS in capitals, and one whose path ends in .wav. Each
// is expected as kStateStream, so neither the scheme's letter case nor an audio extension makes it
// a file.
TEST(TrackState, StreamAddressesAreNeverOpened) {
  for (const char* address : {"qvv://host/track", "QVVS://host/track.wav", "http://host/x.mp3", "dhttp://h/x"}) {
    EXPECT_EQ(organizer::GetTrackState(address), organizer::kStateStream) << address;
  }
}

// The state comes from a file's contents as well as its extension. The right data under any letter
// case of its extension gives its kind. Data of another kind, garbage bytes or a missing file give
// kStateUnreadable.
TEST(TrackState, ProbesEveryExtensionCase) {
  testsupport::TempFolder folder;
  const std::string dir = folder.Path();
  // These files hold nothing but 'x', so no reader can find its format in them; the MP3 one is
  // longer than the other two.
  catalogue_test::WriteBytes(dir + "garbage.wav", std::string(200, 'x'));
  catalogue_test::WriteBytes(dir + "garbage.qv1", std::string(200, 'x'));
  catalogue_test::WriteBytes(dir + "garbage.mp3", std::string(5000, 'x'));
  // Copy returns the destination path, so each table row makes its copy as the table is built.
  const std::string mp3 = std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3";
  struct Case {
    std::string path;
    int state;
  } const cases[] = {
      {Copy(catalogue_test::FixtureWav(), dir + "SONG.WAV"), organizer::kStateWavFile},
      {Copy(catalogue_test::FixtureWav(), dir + "song.wav"), organizer::kStateWavFile},
      {Copy(catalogue_test::FixtureWav(), dir + "Song.Wav"), organizer::kStateWavFile},
      {Copy(mp3, dir + "SONG.MP3"), organizer::kStateMp3File},
      {Copy(mp3, dir + "song.mp3"), organizer::kStateMp3File},
      {Copy(mp3, dir + "Song.Mp3"), organizer::kStateMp3File},
      {Copy(mp3, dir + "mp3-as.qv1"), organizer::kStateUnreadable},
      {dir + "garbage.mp3", organizer::kStateUnreadable},
      {Copy(catalogue_test::FixtureTrack(), dir + "track.qv1"), organizer::kStateTrackFile},
      {Copy(catalogue_test::FixtureTrack(), dir + "TRACK.VQT"), organizer::kStateTrackFile},
      {Copy(catalogue_test::FixtureTrack(), dir + "track-as.wav"), organizer::kStateUnreadable},  // the WAV reader refuses it
      {Copy(catalogue_test::FixtureWav(), dir + "wave-as.qv1"), organizer::kStateUnreadable},
      {dir + "garbage.wav", organizer::kStateUnreadable},
      {dir + "garbage.qv1", organizer::kStateUnreadable},
      {dir + "X.WAV", organizer::kStateUnreadable},  // missing
      {dir + "missing.mp3", organizer::kStateUnreadable},
  };
  for (const Case& c : cases) EXPECT_EQ(organizer::GetTrackState(c.path), c.state) << c.path;
}

TEST(TrackState, IconPairs) {
  int image = 0;
  int mask = 0;
  // An MP3 track shows image 607 with mask 617.
  ASSERT_TRUE(organizer::GetTrackStateIcons(organizer::kStateMp3File, &image, &mask));
  EXPECT_EQ(image, 607);
  EXPECT_EQ(mask, 617);
  int unreadableMask = 0;
  int wavMask = 0;
  // A null image pointer asks for the mask alone; unreadable and WAV tracks share mask 606.
  ASSERT_TRUE(organizer::GetTrackStateIcons(organizer::kStateUnreadable, nullptr, &unreadableMask));
  ASSERT_TRUE(organizer::GetTrackStateIcons(organizer::kStateWavFile, nullptr, &wavMask));
  EXPECT_EQ(unreadableMask, 606);
  EXPECT_EQ(wavMask, 606);
  // Each state outside the table returns false and leaves both outputs at the sentinel 77.
  for (int outside : {-1, 15, 1000}) {
    image = mask = 77;
    EXPECT_FALSE(organizer::GetTrackStateIcons(outside, &image, &mask));
    EXPECT_EQ(image, 77);
    EXPECT_EQ(mask, 77);
  }
  // For a stream address the combined call returns -1 yet still writes the icon pair 551 and 553.
  EXPECT_EQ(organizer::GetTrackStateAndIcons("qvv://host/x", &image, &mask), -1);
  EXPECT_EQ(image, 551);
  EXPECT_EQ(mask, 553);
}

}  // namespace

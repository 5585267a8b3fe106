// The track player to the WAV-file audio backend: a whole track plays to the same samples as the
// chain mediaconv runs at the output rate; pause and resume; a seek of a linear PCM track lands
// on the exact sample frame, one of a coded track on the seek point before the time with the
// rest skipped by the decoder; master files and downloads in progress.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_errors.h"
#include "media/track_cd_image_chain.h"
#include "media/track_player.h"
#include "support/file_bytes.h"
#include "tests/engine/raw_pcm_player.h"
#include "tests/tracks/track_fixtures.h"

namespace {

using tracktest::Data;

std::vector<uint8_t> WavSamples(const std::vector<uint8_t>& wav) {
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) | (uint32_t{wav[at + 7]} << 24);
    if (std::memcmp(&wav[at], "data", 4) == 0)
      return std::vector<uint8_t>(wav.begin() + static_cast<ptrdiff_t>(at + 8), wav.end());
    at += 8 + size;
  }
  return {};
}

class TrackPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1); }
  void TearDown() override { setenv("TAVORO_AUDIO", "null", 1); }
  // Plays the track to its end from ms; the samples the device received.
  std::vector<uint8_t> PlayFrom(const std::string& track, uint32_t ms, bool pauseFirst = false) {
    engine::testing::RecordingService service;
    {
      media::CTrackPlayer player(&service);
      EXPECT_EQ(player.Open(track), engine::kEngineOk);
      if (ms != 0) player.Seek(ms);
      EXPECT_EQ(player.Play(), engine::kEngineOk);
      if (pauseFirst) {
        EXPECT_EQ(player.Pause(), engine::kEngineOk);
        EXPECT_TRUE(player.IsPaused());
        EXPECT_EQ(player.Play(), engine::kEngineOk);
        EXPECT_FALSE(player.IsPaused());
      }
      EXPECT_EQ(service.stopped.Wait(30000), platform::WaitResult::Signaled);
      player.Close();
    }
    return WavSamples(testsupport::ReadFileBytes(played));
  }
  tracktest::Folder folder{"player"};
  std::string played = folder.File("played.wav");
};

TEST_F(TrackPlayerTest, PlaysACodedTrackAsTheConversionDecodesIt) {
  const std::string track = folder.File("t.qv1");
  ASSERT_EQ(tracktest::Trackgen("--song " + Data("aac/sweep_stereo_44100.aac"), track), 0);
  const std::string reference = folder.File("ref.wav");
  ASSERT_EQ(std::system((std::string(MEDIACONV_PATH) + " --native '" + track + "' '" + reference + "'").c_str()), 0);
  const std::vector<uint8_t> expected = WavSamples(testsupport::ReadFileBytes(reference));
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_TRUE(PlayFrom(track, 0) == expected);
  EXPECT_TRUE(PlayFrom(track, 0, true) == expected);
  // A seek plays from the seek point at or before the time; the decoder skips the rest, so
  // what plays is the length from the time to the end, to within one 1024-sample frame.
  const std::vector<uint8_t> tail = PlayFrom(track, 500);
  const double expectedBytes = static_cast<double>(expected.size()) - 0.5 * 44100 * 4;
  EXPECT_NEAR(static_cast<double>(tail.size()), expectedBytes, 1024.0 * 4);
}

TEST_F(TrackPlayerTest, LinearPcmSeeksToTheExactFrame) {
  const std::string track = folder.File("pcm.qv1");
  ASSERT_EQ(tracktest::Trackgen("--song " + Data("wav/sine_s16_stereo_44100.wav"), track), 0);
  const std::vector<uint8_t> input = WavSamples(testsupport::ReadFileBytes(Data("wav/sine_s16_stereo_44100.wav")));
  EXPECT_TRUE(PlayFrom(track, 0) == input);
  const std::vector<uint8_t> tail = PlayFrom(track, 100);
  ASSERT_EQ(tail.size(), input.size() - 4410 * 4);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), input.begin() + 4410 * 4));
}

TEST_F(TrackPlayerTest, MasterFilesAndDownloadsInProgress) {
  const std::string master = folder.File("m.vqm");
  ASSERT_EQ(tracktest::Trackgen("--master --song " + Data("aac/sine_mono_8000.aac"), master), 0);
  engine::testing::RecordingService service;
  media::CTrackPlayer player(&service);
  ASSERT_EQ(player.Open(master), engine::kEngineOk);
  EXPECT_EQ(player.Play(), media::kErrTrackMaster);
  EXPECT_EQ(service.Events(), std::vector<std::string>{"error -55"});
  const std::string partial = folder.File("p.qvd");
  ASSERT_EQ(tracktest::Trackgen("--partial qvp://x --song " + Data("aac/sine_mono_8000.aac"), partial), 0);
  EXPECT_EQ(player.Open(partial), media::kErrTrackPartial);
  EXPECT_EQ(service.Events().size(), 1u);  // not told
  const std::string unsignedTrack = folder.File("u.qv1");
  ASSERT_EQ(tracktest::Trackgen("--unsigned --song " + Data("aac/sine_mono_8000.aac"), unsignedTrack), 0);
  EXPECT_EQ(player.Open(unsignedTrack), engine::kErrInvalidFile);
  EXPECT_EQ(service.Events().back(), "error -7");
}

}  // namespace

namespace {

TEST(TrackRings, TwoSecondsOfDataAtLeast32768Bytes) {
  struct Case {
    uint32_t codec, kbits, rate, channels, bytes;
    size_t expected;
  };
  const Case cases[] = {{engine::kCodecAac, 64, 44100, 2, 2, 32768},  // 16000 raised to the minimum
                        {engine::kCodecAac, 160, 44100, 2, 2, 40000},
                        {engine::kCodecMp3, 127, 44100, 2, 2, 32768},  // 31750 raised to the minimum
                        {engine::kCodecAc3, 449, 48000, 2, 2, 112248},  // 112250 cut to a multiple of 4
                        {engine::kCodecLinearPcm, 1411, 44100, 2, 2, 352800},
                        {engine::kCodecLinearPcm, 64, 8000, 1, 1, 32768}};
  for (const Case& c : cases) {
    engine::CMediaFormat format;
    format.SetCodecType(c.codec);
    format.SetBitrate(c.kbits);
    format.SetEffectiveRate(c.rate);
    format.SetChannels(c.channels);
    format.SetBytesPerSample(c.bytes);
    EXPECT_EQ(media::TrackSourceRingSize(format), c.expected) << c.kbits;
  }
}

}  // namespace

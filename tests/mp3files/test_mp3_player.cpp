// The MP3 player to the WAV-file audio backend and the MP3 CD-image chain, against mpg123's
// decode of the same file: a whole file plays to its samples, pause and resume change nothing,
// seeks land within one frame of their time, stop and close; the device is let go once playback
// has ended, also when it failed; a file that is not MP3 is refused and reported; 22050 Hz mono
// becomes a 44100 Hz stereo CD image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/wave_out_device.h"
#include "media/cd_image_length.h"
#include "media/mp3_cd_image_chain.h"
#include "media/mp3_player.h"
#include "support/file_bytes.h"
#include "tests/engine/raw_pcm_player.h"
#include "tests/mp3files/mp3_file_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/open_files.h"
#include "tests/support/process_threads.h"

namespace {

using engine::testing::ReadFile;
using mp3test::Fixture;

constexpr uint32_t kRate = 22050;
constexpr size_t kFrameSamples = 576;
constexpr size_t kMpeg1FrameSamples = 1152;
// mpg123's decode has these samples in front of ours: the decoder withholds its start-up delay.
constexpr size_t kDecoderDelay = 1633;

struct WavAudio {
  uint32_t rate = 0;
  uint16_t channels = 0;
  uint16_t bits = 0;
  std::vector<int16_t> samples;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

WavAudio ReadWav(const std::string& path) {
  const std::vector<uint8_t> wav = ReadFile(path);
  WavAudio audio;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = Le32(wav, at + 4);
    if (std::memcmp(&wav[at], "fmt ", 4) == 0 && at + 24 <= wav.size()) {
      audio.channels = static_cast<uint16_t>(wav[at + 10] | wav[at + 11] << 8);
      audio.rate = Le32(wav, at + 12);
      audio.bits = static_cast<uint16_t>(wav[at + 22] | wav[at + 23] << 8);
    }
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      const size_t n = std::min<size_t>(size, wav.size() - at - 8) / 2;
      audio.samples.resize(n);
      std::memcpy(audio.samples.data(), &wav[at + 8], n * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return audio;
}

std::vector<int16_t> Reference() {
  const std::vector<uint8_t> raw = ReadFile(Fixture("cbr_m2_22k_mono.s16"));
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

// The largest difference between a and b from a's sample `from` on, b shifted by `offset`.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t offset, size_t from) {
  int worst = 0;
  for (size_t i = from; i < a.size() && i + offset < b.size(); ++i)
    worst = std::max(worst, std::abs(int{a[i]} - int{b[i + offset]}));
  return worst;
}

// Converts the file with the MP3 CD-image chain into image; what the image holds.
WavAudio ConvertToCdImage(const std::string& path, const std::string& image) {
  engine::testing::RecordingService service;
  {
    media::CMp3CdImageChain chain(&service);
    EXPECT_EQ(chain.Open(path), engine::kEngineOk);
    EXPECT_EQ(chain.OpenOutput(image), engine::kEngineOk);
    EXPECT_EQ(chain.Play(), engine::kEngineOk);
    EXPECT_EQ(service.stopped.Wait(30000), platform::WaitResult::Signaled);
    EXPECT_TRUE(chain.IsCompleted());
    chain.Close();
  }
  return ReadWav(image);
}

class Mp3PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1); }
  void TearDown() override { setenv("TAVORO_AUDIO", "null", 1); }

  // Plays the file to its end from ms; the audio the device received.
  // prepareFirst: the chain is prepared (its rings made) before the seek.
  WavAudio PlayFrom(uint32_t ms, bool pauseFirst = false, bool prepareFirst = false) {
    engine::testing::RecordingService service;
    {
      media::CMp3Player player(&service);
      EXPECT_EQ(player.Open(Fixture("cbr_m2_22k_mono.mp3")), engine::kEngineOk);
      if (prepareFirst) {
        EXPECT_EQ(player.Prepare(), engine::kEngineOk);
        EXPECT_NE(player.CompressedRing(), nullptr);
      }
      if (ms != 0) player.Seek(ms);
      EXPECT_EQ(player.Play(), engine::kEngineOk);
      if (pauseFirst) {
        EXPECT_EQ(player.Pause(), engine::kEngineOk);
        EXPECT_TRUE(player.IsPaused());
        EXPECT_EQ(player.Play(), engine::kEngineOk);
        EXPECT_FALSE(player.IsPaused());
      }
      // The end of playback; a chain only prepared may drain and say so before it plays.
      EXPECT_TRUE(service.WaitForEvent("stopped 1", 1, 30000));
      EXPECT_EQ(player.Close(), engine::kEngineOk);
    }
    return ReadWav(played);
  }

  engine::testing::TempFolder folder{"mp3player"};
  std::string played = folder.File("played.wav");
};

TEST_F(Mp3PlayerTest, PlaysTheSamplesOfAnIndependentDecode) {
  const std::vector<int16_t> reference = Reference();
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "paused and resumed" : "straight");
    const WavAudio audio = PlayFrom(0, pause);
    // 22050 Hz plays at its own rate; mono stays mono.
    EXPECT_EQ(audio.rate, kRate);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.samples.size(), reference.size() - kDecoderDelay);
    EXPECT_LE(MaxDifference(audio.samples, reference, kDecoderDelay, 0), 2);
  }
}

TEST_F(Mp3PlayerTest, SeeksLandWithinOneFrame) {
  const std::vector<int16_t> reference = Reference();
  // Prepared first, the seek finds the rings made: the decoder still skips the new rest.
  for (auto [ms, prepared] : {std::pair{150u, false}, {700u, false}, {1250u, false}, {1990u, false}, {1250u, true}, {330u, true}}) {
    SCOPED_TRACE(testing::Message() << ms << (prepared ? " prepared" : ""));
    const WavAudio audio = PlayFrom(ms, false, prepared);
    ASSERT_GT(audio.samples.size(), 0u);
    ASSERT_LE(audio.samples.size(), reference.size() - kDecoderDelay);
    // Where the played audio starts, from what is left to play.
    const size_t landed = reference.size() - kDecoderDelay - audio.samples.size();
    const double target = ms * double{kRate} / 1000;
    EXPECT_NEAR(static_cast<double>(landed), target, kFrameSamples);
    // And what plays there is the reference's audio, once the decoder has its bit reservoir.
    EXPECT_LE(MaxDifference(audio.samples, reference, landed + kDecoderDelay, 2 * kFrameSamples), 2);
  }
}

// A variable bit rate file is sought by its frames: a seek lands within a seek point's spacing
// (200 ms) of its time, even where the rate changes most (silence or a quiet tone, then noise),
// where the average rate would miss by seconds in a longer file.
TEST_F(Mp3PlayerTest, VariableBitRateSeeksLandWithinASeekStep) {
  const auto lengths = mp3test::ReferenceLengths();
  const std::pair<const char*, std::vector<uint32_t>> files[] = {
      {"vbr_m1_44k_xing", {300u, 900u, 1500u}},
      {"vbr_m1_44k_noheader", {300u, 900u, 1500u}},
      {"vbr_m2_24k_noheader", {300u, 900u, 1500u}},
      {"vbr_m25_8k_xing", {300u, 900u, 1500u}},
      {"vbr_quiet_then_noise_xing", {3000u, 6100u, 9000u}},
  };
  for (const auto& [name, times] : files) {
    const mp3test::ReferenceLength reference = lengths.at(name);
    for (uint32_t ms : times) {
      SCOPED_TRACE(testing::Message() << name << " " << ms);
      engine::testing::RecordingService service;
      {
        media::CMp3Player player(&service);
        ASSERT_EQ(player.Open(Fixture(std::string(name) + ".mp3")), engine::kEngineOk);
        player.Seek(ms);
        ASSERT_EQ(player.Play(), engine::kEngineOk);
        ASSERT_TRUE(service.WaitForEvent("stopped 1", 1, 30000));
        player.Close();
      }
      const WavAudio audio = ReadWav(played);
      ASSERT_GT(audio.channels, 0);
      // The rest played, against the whole at the playback rate, tells where playback began.
      const double rate = audio.rate;
      const double whole = (static_cast<double>(reference.samples) - kDecoderDelay) * rate / reference.rate;
      const double landedMs = (whole - static_cast<double>(audio.samples.size()) / audio.channels) * 1000 / rate;
      EXPECT_NEAR(landedMs, ms, 200.0);
    }
  }
}

// The end of playback stops the chain on the device's own thread, which cannot close the device
// there. The Stop that follows (the player engine's, at every end) finds nothing playing, but must
// still let the device go, or the sound card stays taken while the player shows itself stopped.
// Play then opens it again and plays the track from its start.
TEST_F(Mp3PlayerTest, AStopAfterTheEndLetsTheDeviceGoAndPlayStartsAgain) {
  const std::vector<int16_t> reference = Reference();
  engine::testing::RecordingService service;
  media::CMp3Player player(&service);
  ASSERT_EQ(player.Open(Fixture("cbr_m2_22k_mono.mp3")), engine::kEngineOk);
  for (size_t run = 1; run <= 2; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    ASSERT_EQ(player.Play(), engine::kEngineOk);
    ASSERT_TRUE(service.WaitForEvent("stopped 1", run, 30000));
    EXPECT_EQ(player.Stop(), engine::kErrMissing) << "the end stopped it";
    player.Seek(0);
    EXPECT_FALSE(testsupport::HoldsOpen(played)) << "the device is still open";
    const WavAudio audio = ReadWav(played);
    EXPECT_EQ(audio.samples.size(), reference.size() - kDecoderDelay);
    EXPECT_LE(MaxDifference(audio.samples, reference, kDecoderDelay, 0), 2);
  }
  EXPECT_EQ(player.Close(), engine::kEngineOk);
}

// A device that fails while it plays (a sound card unplugged; here the disk under the WAV file
// fills) takes nothing more, while the decoder, far ahead, waits for room that only playing
// makes. Playback must end with the device's error, told once, and every thread of the chain must
// end. Once the disk has room again, Play plays the whole track.
TEST_F(Mp3PlayerTest, ADeviceThatFailsWhilePlayingEndsPlaybackWithItsErrorOnce) {
  const std::string failed = "error " + std::to_string(engine::kWaveDeviceCallFailed);
  const mp3test::ReferenceLength whole = mp3test::ReferenceLengths("long_lengths.txt").at("long_cbr_lame_noheader");
  engine::testing::RecordingService service;
  media::CMp3Player player(&service);
  // Ten seconds of 44100 Hz mono: five times what the PCM ring holds.
  ASSERT_EQ(player.Open(Fixture("long_cbr_lame_noheader.mp3")), engine::kEngineOk);
  const int threads = testsupport::ProcessThreadCount();
  {
    testsupport::FileSizeLimit nearlyFull(64 * 1024);
    ASSERT_TRUE(nearlyFull.IsSet());
    ASSERT_EQ(player.Play(), engine::kEngineOk);
    ASSERT_TRUE(service.WaitForEvent("stopped 1", 1, 10000)) << testing::PrintToString(service.Events());
    EXPECT_EQ(player.Stop(), engine::kErrMissing) << "the failure ended playback";
    EXPECT_EQ(testsupport::ThreadCountSettledAt(threads), threads) << "a thread of the chain still runs";
  }
  EXPECT_EQ(service.Count(failed), 1u) << testing::PrintToString(service.Events());
  player.Seek(0);
  ASSERT_EQ(player.Play(), engine::kEngineOk);
  ASSERT_TRUE(service.WaitForEvent("stopped 1", 2, 30000));
  EXPECT_EQ(service.Count(failed), 1u);
  EXPECT_EQ(player.Close(), engine::kEngineOk);
  const double samples = static_cast<double>(ReadWav(played).samples.size());
  EXPECT_NEAR(samples, static_cast<double>(whole.samples), 2.0 * kMpeg1FrameSamples);
}

TEST_F(Mp3PlayerTest, StopCloseAndRefusals) {
  engine::testing::RecordingService service;
  media::CMp3Player player(&service);
  EXPECT_EQ(player.Play(), engine::kErrMissing);
  ASSERT_EQ(player.Open(Fixture("cbr_m1_44k_128.mp3")), engine::kEngineOk);
  EXPECT_EQ(player.GetDuration(), 3000);
  EXPECT_EQ(player.Stop(), engine::kErrMissing);
  ASSERT_EQ(player.Play(), engine::kEngineOk);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.Stop(), engine::kEngineOk);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.Stop(), engine::kErrMissing);
  // 128 kbit/s: two seconds are less than the least compressed ring.
  ASSERT_EQ(player.Prepare(), engine::kEngineOk);
  ASSERT_NE(player.CompressedRing(), nullptr);
  EXPECT_EQ(player.CompressedRing()->GetCapacity(), 32768u);
  EXPECT_EQ(player.Close(), engine::kEngineOk);

  // Not MP3: reported to the owner, and the player is left empty.
  const std::string text = folder.File("text.mp3");
  testsupport::WriteFileBytes(text, std::vector<uint8_t>(4000, 'x'));
  EXPECT_EQ(player.Open(text), media::kErrNotMp3);
  EXPECT_EQ(player.GetSource(), nullptr);
  EXPECT_EQ(player.GetOutput(), nullptr);
  EXPECT_EQ(player.Open(folder.File("missing.mp3")), engine::kErrFileOpenFailed);
  const auto events = service.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "error -7"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "error -6"), events.end());
  // It opens again after a refusal.
  EXPECT_EQ(player.Open(Fixture("cbr_m2_22k_mono.mp3")), engine::kEngineOk);
}

// A file the decoder refuses, prepared before it is played: the decoder has given up, and its
// empty output has ended, before playback was asked for. Playing it must still end, or a list
// waits for ever on that entry.
TEST_F(Mp3PlayerTest, ARefusedFilePreparedBeforePlayEndsWhenPlayed) {
  // The decoder's run state comes after its output has ended: the test plays only then.
  struct CuedMp3Player : media::CMp3Player {
    using CMp3Player::CMp3Player;
    void OnElementRunState(engine::CMediaElement* element) override {
      CMp3Player::OnElementRunState(element);
      if (element == Decoder()) cued.Set();
    }
    platform::Event cued{true, false};
  };
  engine::testing::RecordingService service;
  CuedMp3Player player(&service);
  ASSERT_EQ(player.Open(std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_48k_free_format.mp3"), engine::kEngineOk);
  ASSERT_EQ(player.Prepare(), engine::kEngineOk);
  ASSERT_EQ(player.cued.Wait(10000), platform::WaitResult::Signaled);
  EXPECT_EQ(player.Play(), engine::kEngineOk);
  EXPECT_TRUE(service.WaitForEvent("stopped 1", 1, 10000)) << testing::PrintToString(service.Events());
  EXPECT_EQ(service.Count("error " + std::to_string(engine::kErrDecoderFailed)), 1u);
  EXPECT_EQ(player.Close(), engine::kEngineOk);
}

TEST(Mp3CdImageChain, AFileCutInAFramePlaysWhatItHas) {
  engine::testing::TempFolder folder("mp3cut");
  std::vector<uint8_t> bytes = ReadFile(Fixture("cbr_m2_22k_mono.mp3"));
  const std::vector<int16_t> reference = Reference();
  // The last frames (of 104 or 105 bytes) lose their ends: from the middle of one on.
  bytes.resize(bytes.size() - 250);
  const std::string cut = folder.File("cut.mp3");
  testsupport::WriteFileBytes(cut, bytes);
  // Everything but the lost frames (two or three of 576 samples) is there, at twice the rate.
  const WavAudio audio = ConvertToCdImage(cut, folder.File("image.wav"));
  const double whole = 2.0 * (reference.size() - kDecoderDelay);
  const double frames = static_cast<double>(audio.samples.size() / 2);
  EXPECT_LE(frames, whole - 2 * 2 * kFrameSamples + 64);
  EXPECT_GE(frames, whole - 2 * 4 * kFrameSamples);
}

TEST(Mp3CdImageChain, MonoAt22050HzBecomesCdAudio) {
  engine::testing::TempFolder folder("mp3cdimage");
  const WavAudio audio = ConvertToCdImage(Fixture("cbr_m2_22k_mono.mp3"), folder.File("image.wav"));
  EXPECT_EQ(audio.rate, 44100u);
  EXPECT_EQ(audio.channels, 2);
  EXPECT_EQ(audio.bits, 16);
  const std::vector<int16_t> reference = Reference();
  const size_t frames = audio.samples.size() / 2;
  EXPECT_NEAR(static_cast<double>(frames), 2.0 * (reference.size() - kDecoderDelay), 64.0);
  // Both channels carry the mono signal, at twice the rate: compared with the reference
  // interpolated linearly.
  double signal = 0, noise = 0;
  for (size_t i = 200; i + 200 < std::min(frames, 2 * (reference.size() - kDecoderDelay)); ++i) {
    EXPECT_EQ(audio.samples[2 * i], audio.samples[2 * i + 1]);
    const size_t j = i / 2 + kDecoderDelay;
    const double expected = i % 2 == 0 ? reference[j] : (reference[j] + static_cast<double>(reference[j + 1])) / 2;
    signal += expected * expected;
    noise += (audio.samples[2 * i] - expected) * (audio.samples[2 * i] - expected);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 20.0);

  // A file that is not MP3 is reported and leaves the chain empty.
  engine::testing::RecordingService service;
  media::CMp3CdImageChain chain(&service);
  const std::string text = folder.File("text.mp3");
  testsupport::WriteFileBytes(text, std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(chain.Open(text), media::kErrNotMp3);
  EXPECT_EQ(chain.GetSource(), nullptr);
}

// The recorder's fit check takes the bound for the image's length, where an MP3's duration is
// cut to whole seconds: the image of every kind of stream is never longer than the bound, and
// the bound is over by no more than the frame it adds, a cut frame and the decoder's delay.
TEST(Mp3CdImageChain, ImageIsNeverLongerThanItsBound) {
  struct Case {
    std::string path;
    uint32_t rate;
    size_t frameSamples;
  };
  const std::string mp3 = std::string(TAVORO_TEST_DATA) + "/mp3/";
  const Case cases[] = {
      {Fixture("cbr_m1_44k_128.mp3"), 44100, kMpeg1FrameSamples},
      {Fixture("cbr_m2_22k_mono.mp3"), kRate, kFrameSamples},
      {Fixture("cbr_m25_11k.mp3"), 11025, kFrameSamples},
      {Fixture("cbr_m1_48k_info_id3v2.mp3"), 48000, kMpeg1FrameSamples},
      {Fixture("vbr_m1_44k_noheader.mp3"), 44100, kMpeg1FrameSamples},
      {Fixture("vbr_m25_8k_xing.mp3"), 8000, kFrameSamples},
      {mp3 + "m1_48k_stereo_noise.mp3", 48000, kMpeg1FrameSamples},
      {mp3 + "l3_m1_rate_change.mp3", 44100, kMpeg1FrameSamples},
  };
  engine::testing::TempFolder folder("mp3cdbound");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const WavAudio audio = ConvertToCdImage(c.path, folder.File("image.wav"));
    const std::optional<uint64_t> bound = media::MostCdImageFrames(c.path);
    ASSERT_TRUE(bound.has_value());
    const uint64_t frames = audio.samples.size() / 2;
    EXPECT_LE(frames, *bound);
    EXPECT_LE(*bound, frames + (2 * c.frameSamples + kDecoderDelay) * 44100 / c.rate);
  }
}

}  // namespace

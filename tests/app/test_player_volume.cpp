// The volume is the sound device's: a level set with the face's slider plays in every later track,
// the slider shows it again after a faceplate switch, and the next start of the player plays at
// it. Checked on what the WAV-file device received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "faceplate/faceplate_manager.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "engine/media_node.h"
#include "platform/registry.h"
#include "platform/wave_out.h"
#include "tests/app/player_fixture.h"
#include "tests/app/player_process.h"

namespace {

namespace fs = std::filesystem;

// A 16-bit stereo WAV file at 11025 Hz: a ramp of large samples of both signs.
std::vector<int16_t> WriteRampWav(const std::string& path, int frames) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) samples.push_back(static_cast<int16_t>(i * 37)), samples.push_back(static_cast<int16_t>(-i * 53));
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << le32(36 + bytes) << "WAVEfmt " << le32(16) << std::string{1, 0, 2, 0} << le32(11025) << le32(11025 * 4)
      << std::string{4, 0, 16, 0} << "data" << le32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return samples;
}

std::vector<int16_t> WavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(wav.size() > 44 ? (wav.size() - 44) / 2 : 0);
  if (!samples.empty()) std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
  return samples;
}

// The samples as a device at that level (0 to 10000) plays them.
std::vector<int16_t> AtLevel(const std::vector<int16_t>& samples, int level) {
  const int32_t gain = level * 0xFFFF / 10000;
  std::vector<int16_t> scaled;
  for (int16_t s : samples) scaled.push_back(static_cast<int16_t>(s * gain / 0xFFFF));
  return scaled;
}

class PlayerVolumeTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    fs::create_directories(File("FacePlates"));
    const fs::path shipped = fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources/faceplates/TavoroMusicPlayer.fpt";
    fs::copy_file(shipped, File("FacePlates/Blue.fpt"), fs::copy_options::overwrite_existing);
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return File("FacePlates/"); });
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    // The device's volume lives as long as the process: the next test plays at full volume.
    platform::WaveOut::SetMapperVolume(0xFFFFFFFFu);
    app::SetFaceplateManager(nullptr);
    m_manager.reset();
    apptest::InProcessPlayer::TearDown();
  }
  app::CVolumeSlider& Slider() { return *Engine().GetFace()->volume; }

  // Drags the volume slider's thumb, as the user does, to the place whose level is nearest
  // wanted; the level it was left at.
  int DragVolumeTowards(int wanted) {
    const framework::CRect thumb = Slider().GetThumbRect();
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    EXPECT_EQ(Engine().OnLButtonDown(x, y), 1);
    int bestY = y, best = Slider().GetValue();
    for (int at = y - 300; at <= y + 300; ++at) {
      Engine().OnMouseMove(x, at);
      const int level = Slider().GetValue();
      if (std::abs(level - wanted) < std::abs(best - wanted)) best = level, bestY = at;
    }
    Engine().OnMouseMove(x, bestY);
    Engine().OnLButtonUp(x, bestY);
    return Slider().GetValue();
  }
  // Opens the track, plays it to its end and gives what the device received.
  std::vector<int16_t> PlayToEnd(const std::string& track) {
    const std::string played = File("played.wav");
    setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
    EXPECT_EQ(Engine().OpenItem(track), 0);
    EXPECT_TRUE(PumpUntilStopped());
    return WavSamples(played);
  }

  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(PlayerVolumeTest, ALevelSetWithTheSliderPlaysInEveryLaterTrackAndStaysOnTheSlider) {
  const std::vector<int16_t> first = WriteRampWav(File("first.wav"), 2000);
  const std::vector<int16_t> second = WriteRampWav(File("second.wav"), 3000);
  EXPECT_EQ(Slider().GetValue(), 10000);
  EXPECT_EQ(PlayToEnd(File("first.wav")), first);

  // Above the least level a device opens at (the lowest eighth).
  const int level = DragVolumeTowards(2500);
  ASSERT_GT(level, 1250);
  ASSERT_LT(level, 5000);
  EXPECT_EQ(PlayToEnd(File("second.wav")), AtLevel(second, level));

  // A faceplate switch builds the face again: its slider reads the level the device plays at
  // (the device keeps 16 bits, which read back as the level cut down to a whole step). The
  // volume is left alone: the next track plays at the device's own volume, not at the slider's
  // coarser level set again.
  ASSERT_EQ(Engine().SelectFaceplate("Blue", false), 1);
  const int readBack = Slider().GetValue();
  EXPECT_EQ(readBack, static_cast<int>((level * 0xFFFF / 10000) * 10000 / 0xFFFF));
  EXPECT_EQ(PlayToEnd(File("first.wav")), AtLevel(first, level));

  // The volume is kept exactly for the next start.
  m_sandbox.Reload();
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, platform::WaveOut::kDeviceVolumeKey);
  ASSERT_TRUE(key);
  const uint32_t volume = static_cast<uint32_t>(level * 0xFFFF / 10000);
  EXPECT_EQ(key->QueryDword(platform::WaveOut::kDeviceVolumeValue), volume | volume << 16);
}

TEST_F(PlayerVolumeTest, TheSliderSetsTheDeviceEvenWithNothingOpen) {
  const std::vector<int16_t> track = WriteRampWav(File("track.wav"), 2000);
  ASSERT_EQ(Engine().GetMedia(), nullptr);
  const int level = DragVolumeTowards(6000);
  ASSERT_GT(level, 5000);
  ASSERT_LT(level, 8000);
  EXPECT_EQ(PlayToEnd(File("track.wav")), AtLevel(track, level));
}

// A click on the slider's track, with no move between press and release, is a level as a drag
// is: the playing track, or the device when nothing plays, takes it at once.
TEST_F(PlayerVolumeTest, AClickOnTheTrackSetsTheLevelAtOnce) {
  const std::string track = File("long.wav");
  WriteRampWav(track, 11025 * 5);
  setenv("TAVORO_AUDIO", "null", 1);
  for (const bool playing : {false, true}) {
    SCOPED_TRACE(playing ? "a track playing" : "nothing open");
    platform::WaveOut::SetMapperVolume(0xFFFFFFFFu);
    Slider().SetValue(10000, true);
    if (playing) {
      ASSERT_EQ(Engine().OpenItem(track), 0);
    }
    // A quarter of the way up the track, well away from the thumb at the top.
    const framework::CRect thumb = Slider().GetThumbRect();
    const int x = (thumb.left + thumb.right) / 2, y = Slider().GetTrackEnd() - Slider().GetTrackLength() / 4;
    ASSERT_EQ(Engine().OnLButtonDown(x, y), 1);
    Engine().OnLButtonUp(x, y);
    const int level = Slider().GetValue();
    ASSERT_GT(level, 1250);
    ASSERT_LT(level, 5000);
    int32_t heard[2] = {-1, -1};
    if (playing) {
      ASSERT_NE(Engine().GetMedia(), nullptr);
      ASSERT_EQ(Engine().GetMedia()->GetVolume(heard, 2), 0);
      Engine().CloseMedia();
    } else {
      uint32_t device = 0;
      ASSERT_EQ(platform::WaveOut::GetMapperVolume(device), platform::kWaveOk);
      heard[0] = static_cast<int32_t>((device & 0xFFFF) * 10000 / 0xFFFF), heard[1] = static_cast<int32_t>((device >> 16) * 10000 / 0xFFFF);
    }
    // The device keeps 16 bits: a level reads back cut down to a whole step.
    const int32_t kept = static_cast<int32_t>((level * 0xFFFF / 10000) * 10000 / 0xFFFF);
    EXPECT_NEAR(heard[0], kept, 1);
    EXPECT_NEAR(heard[1], kept, 1);
  }
}

// A new start of the program plays at the volume the last one left in the settings store.
TEST(PlayerVolumeProcess, TheNextStartPlaysAtTheKeptVolume) {
  apptest::PlayerSandbox sandbox;
  const std::string wav = sandbox.File("ramp.wav");
  const std::vector<int16_t> samples = WriteRampWav(wav, 2000);
  constexpr int kLevel = 2000;
  const uint32_t volume = kLevel * 0xFFFF / 10000;
  platform::CloseRegistryStore();
  setenv("TAVORO_REGISTRY_DIR", sandbox.File("").c_str(), 1);
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, platform::WaveOut::kDeviceVolumeKey);
  ASSERT_TRUE(key);
  key->SetDword(platform::WaveOut::kDeviceVolumeValue, volume | volume << 16);
  EXPECT_TRUE(key->Flush());
  platform::CloseRegistryStore();
  unsetenv("TAVORO_REGISTRY_DIR");

  const std::string played = sandbox.File("played.wav");
  auto player = sandbox.Start({wav}, played);
  ASSERT_TRUE(apptest::WaitForLine(*player, "finished", nullptr));
  apptest::ExitPlayer(sandbox, *player);
  EXPECT_EQ(WavSamples(played), AtLevel(samples, kLevel));
}

// The volume a user left alone is the volume the next session finds: ten sessions that each
// play a track and end keep the stored value to the last bit, also one that the slider's levels
// cannot name exactly.
TEST(PlayerVolumeProcess, TenSessionsThatPlayKeepAVolumeLeftAloneExactly) {
  apptest::PlayerSandbox sandbox;
  const std::string wav = sandbox.File("ramp.wav");
  WriteRampWav(wav, 2000);
  constexpr uint32_t kStored = 0x6b71u | 0x6b71u << 16;
  const auto stored = [&](std::optional<uint32_t> value) {
    platform::CloseRegistryStore();
    setenv("TAVORO_REGISTRY_DIR", sandbox.File("").c_str(), 1);
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, platform::WaveOut::kDeviceVolumeKey);
    std::optional<uint32_t> read;
    if (key && value) {
      key->SetDword(platform::WaveOut::kDeviceVolumeValue, *value);
      EXPECT_TRUE(key->Flush());
    } else if (key) {
      read = key->QueryDword(platform::WaveOut::kDeviceVolumeValue);
    }
    platform::CloseRegistryStore();
    unsetenv("TAVORO_REGISTRY_DIR");
    return read;
  };
  stored(kStored);
  for (int session = 0; session < 10; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    auto player = sandbox.Start({wav}, sandbox.File("played.wav"));
    ASSERT_TRUE(apptest::WaitForLine(*player, "finished", nullptr));
    apptest::ExitPlayer(sandbox, *player);
    const std::optional<uint32_t> now = stored(std::nullopt);
    ASSERT_TRUE(now.has_value());
    ASSERT_EQ(*now, kStored) << std::hex << *now;
  }
}

}  // namespace

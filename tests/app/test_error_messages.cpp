// What the player's message boxes say when a file cannot be played: each box is the real Qt
// box the user would see, read while it is open and then closed with OK.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media_node.h"
#include "support/file_bytes.h"
#include "support/wav_file_bytes.h"
#include "tests/app/player_fixture.h"
#include "tests/app/song_lists.h"
#include "tests/support/file_size_limit.h"

namespace {

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(TAVORO_TEST_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An MP3 stream whose frames all say layer II: the scanner finds its frames, the layer III
// decoder refuses every one. Layer II frames of MPEG-1 are as long as layer III ones of the same
// bit rate, whose index in the layer II row is another.
void WriteLayerTwoStream(const std::string& path) {
  std::vector<uint8_t> data = FixtureBytes("mp3file/cbr_m1_44k_128.mp3");
  static const int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kLayer2Kbps[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
  static const int kRates[] = {44100, 48000, 32000, 0};
  for (size_t i = 0; i + 4 <= data.size();) {
    const int kbps = kKbps[data[i + 2] >> 4], rate = kRates[(data[i + 2] >> 2) & 3];
    const int* layer2 = std::find(std::begin(kLayer2Kbps) + 1, std::end(kLayer2Kbps) - 1, kbps);
    if (data[i] != 0xFF || (data[i + 1] & 0xFE) != 0xFA || kbps == 0 || rate == 0 || layer2 == std::end(kLayer2Kbps) - 1) {
      ++i;
      continue;
    }
    data[i + 1] = static_cast<uint8_t>((data[i + 1] & 0xF9) | 0x04);
    data[i + 2] = static_cast<uint8_t>(((layer2 - kLayer2Kbps) << 4) | (data[i + 2] & 0x0F));
    i += static_cast<size_t>(144000 * kbps / rate + ((data[i + 2] >> 1) & 1));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A mono WAV file of one second of silence at 8000 Hz in the shape given (format tag, bits).
std::vector<uint8_t> SilentWavFile(uint16_t tag, uint16_t bits) {
  return testsupport::WavFileBytes(tag, 1, 8000, bits, std::vector<uint8_t>(8000u * bits / 8, 0));
}

class ErrorMessagesTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    // Real boxes: the scripted answers would show nothing.
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
    // Reads and closes every box as soon as it is open, noting the list entry the player is on
    // then and how many boxes are up together.
    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        m_texts.push_back(box->text().toStdString());
        m_listIndexes.push_back(Engine().GetCurrentIndex());
        m_mostBoxesUp = std::max(m_mostBoxesUp, BoxesUp());
        box->done(QMessageBox::Ok);
      }
    });
    m_closer.start();
  }
  void TearDown() override {
    m_closer.stop();
    apptest::InProcessPlayer::TearDown();
  }

  static int BoxesUp() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget* window) {
      return qobject_cast<QMessageBox*>(window) && window->isVisible();
    }));
  }

  QTimer m_closer;
  std::vector<std::string> m_texts;
  std::vector<int> m_listIndexes;
  int m_mostBoxesUp = 0;
};

TEST_F(ErrorMessagesTest, FilesThatCannotBePlayedSayWhatHappened) {
  const std::string invalid = "Invalid file type.\nThis file is not supported by this player.";
  const std::string missingList = File("nowhere.qsl");
  // A whole list of two entries, to be cut inside its entries.
  const std::string wholeList = File("whole.qsl");
  ASSERT_EQ(apptest::WriteLocalList(wholeList, {File("a.wav"), File("b.wav")}), 0);
  const std::vector<uint8_t> listBytes = testsupport::ReadFileBytes(wholeList);
  ASSERT_GT(listBytes.size(), 60u);
  const struct {
    const char* what;
    std::string path;
    std::vector<uint8_t> bytes;  // written unless the path is to stay missing
    bool write;
    std::string text;
  } cases[] = {
      // A refused file without a reason of its own is named after a blank line.
      {"an empty MP3 file", File("empty.mp3"), {}, true, invalid + "\n\n" + File("empty.mp3")},
      {"an MP3 file of text", File("text.mp3"), std::vector<uint8_t>(4000, 'x'), true, invalid + "\n\n" + File("text.mp3")},
      // Files of other kinds named .mp3, whose bytes hold patterns that parse as frame headers.
      {"a WAV file named .mp3", File("wav.mp3"), testsupport::SineWavFileBytes(), true, invalid + "\n\n" + File("wav.mp3")},
      {"an AAC file named .mp3", File("m4a.mp3"), FixtureBytes("mp3file/other/aac_lc.m4a"), true, invalid + "\n\n" + File("m4a.mp3")},
      {"a missing track list", missingList, {}, false, "The file " + missingList + " cannot be found. "},
      // A track list is told without its name, as the list's reader reports no media of its own.
      {"a track list cut inside its entries", File("cut.qsl"), std::vector<uint8_t>(listBytes.begin(), listBytes.begin() + 60), true, invalid},
      {"a text file named as a track list", File("text.qsl"), std::vector<uint8_t>(200, 'x'), true, invalid},
      // The WAV reader's reason follows the message, after a blank line.
      {"a 24-bit WAV file", File("24bit.wav"), SilentWavFile(1, 24), true,
       invalid + "\n\n24-bit samples: WAV files of 8 or 16 bits are played"},
      {"a float WAV file", File("float.wav"), SilentWavFile(3, 32), true,
       invalid + "\n\nWAV format tag 3 is not PCM (tag 1): only PCM WAV files are played"},
      {"an A-law WAV file", File("alaw.wav"), SilentWavFile(6, 8), true,
       invalid + "\n\nWAV format tag 6 is not PCM (tag 1): only PCM WAV files are played"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_texts.clear();
    if (c.write) std::ofstream(c.path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    Engine().OpenItem(c.path);
    ASSERT_TRUE(PumpUntil([this] { return !m_texts.empty(); })) << "no box";
    EXPECT_EQ(m_texts, std::vector<std::string>{c.text});
    EXPECT_FALSE(std::filesystem::exists(missingList)) << "opening a missing list made it";
  }
}

// What is at a path and cannot be played as a file (a pipe, a device, a folder, a file the user
// may not read, a WAV header over no samples) is told by the file's name, never as missing.
TEST_F(ErrorMessagesTest, FilesThatAreThereButCannotBePlayedAreNamed) {
  const std::string openError = "An error occured while attemping to open a file.\n\n";
  const std::string noAudio = "This file does not contain any audio data.\n\n";
  const struct {
    const char* what;
    std::string path;
    std::function<void(const std::string&)> make;
    std::string text;  // the path follows it
    bool canTell;      // whether this run can make the case
  } cases[] = {
      {"a pipe named .wav", File("pipe.wav"), [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, openError, true},
      {"a pipe named .mp3", File("pipe.mp3"), [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, openError, true},
      {"/dev/zero named .wav", File("zero.wav"), [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, openError, true},
      {"a folder named .mp3", File("folder.mp3"), [](const std::string& p) { std::filesystem::create_directory(p); }, openError, true},
      {"a folder named .wav", File("folder.wav"), [](const std::string& p) { std::filesystem::create_directory(p); }, openError, true},
      // Root reads any file whatever its mode.
      {"a WAV file nobody may read", File("locked.wav"),
       [](const std::string& p) {
         testsupport::WriteFileBytes(p, SilentWavFile(1, 8));
         std::filesystem::permissions(p, std::filesystem::perms::none);
       },
       openError, geteuid() != 0},
      {"a WAV header over no samples", File("no_samples.wav"),
       [](const std::string& p) { testsupport::WriteFileBytes(p, testsupport::WavFileBytes(1, 1, 8000, 8, {})); }, noAudio, true},
      {"a WAV header claiming samples the file lacks", File("cut_after_header.wav"),
       [](const std::string& p) {
         std::vector<uint8_t> bytes = SilentWavFile(1, 8);
         bytes.resize(44);
         testsupport::WriteFileBytes(p, bytes);
       },
       noAudio, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.canTell) continue;
    m_texts.clear();
    c.make(c.path);
    Engine().OpenItem(c.path);
    ASSERT_TRUE(PumpUntil([this] { return !m_texts.empty(); })) << "no box";
    EXPECT_EQ(m_texts, std::vector<std::string>{c.text + c.path});
    EXPECT_EQ(Engine().GetMedia(), nullptr);
  }
}

// A signed track file that is damaged, cut, or of a layout version the player does not know is
// refused with the design's text and the file's name: a drop or a hand-over of several files
// shows which one it was.
TEST_F(ErrorMessagesTest, RefusedTrackFilesAreNamed) {
  const std::string invalid = "Invalid file type.\nThis file is not supported by this player.\n\n";
  const std::string version = "Obsolete or unknown file version.\nThis file is not supported by this version of the player.\n\n";
  const std::string good = File("good.qv1");
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  const std::string command = std::string(TRACKGEN_PATH) + " --text 5=Good --song '" + wav + "' '" + good + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(good);
  ASSERT_GT(bytes.size(), 200u);
  // The title, which the signature covers.
  const std::string title = "Good";
  const auto titleAt = std::search(bytes.begin(), bytes.end(), title.begin(), title.end());
  ASSERT_NE(titleAt, bytes.end());
  const size_t titleOffset = static_cast<size_t>(titleAt - bytes.begin());
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string text;
  } cases[] = {
      {"a damaged magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, invalid},
      {"an unknown layout version", [](std::vector<uint8_t>& b) { b[7] = 1; }, version},
      {"a flipped bit in the signed title", [titleOffset](std::vector<uint8_t>& b) { b[titleOffset] ^= 0x01; }, invalid},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = bytes;
    c.damage(damaged);
    const std::string path = File(std::string("damaged ") + c.what + ".qv1");
    testsupport::WriteFileBytes(path, damaged);
    m_texts.clear();
    Engine().OpenItem(path);
    ASSERT_TRUE(PumpUntil([this] { return !m_texts.empty(); })) << "no box";
    EXPECT_EQ(m_texts, std::vector<std::string>{c.text + path});
  }
}

// A stream the scanner takes for MP3 and the layer III decoder refuses: layer II frames, not a
// free-format stream.
TEST_F(ErrorMessagesTest, AStreamTheDecoderRefusesSaysWhyInTheBox) {
  const std::string layer2 = File("layer2.mp3");
  WriteLayerTwoStream(layer2);
  for (const std::string& path : {layer2}) {
    SCOPED_TRACE(path);
    m_texts.clear();
    Engine().OpenItem(path);
    ASSERT_TRUE(PumpUntil([this] { return !m_texts.empty(); })) << "no box";
    ASSERT_EQ(m_texts.size(), 1u);
    EXPECT_EQ(m_texts[0].rfind("You are attempting to play a song format that this player does not understand.", 0), 0u)
        << m_texts[0];
    // After the message, after a blank line, the layer III decoder's own reason for refusing.
    const size_t gap = m_texts[0].rfind("\n\n");
    ASSERT_NE(gap, std::string::npos) << m_texts[0];
    EXPECT_EQ(m_texts[0].substr(gap + 2), "no MPEG audio layer III frame found");
  }
}

// A sound device that fails while a track plays (here a WAV file that a nearly full disk stops
// taking) is told with the device's own words after the code: the code alone says nothing.
TEST_F(ErrorMessagesTest, ADeviceThatFailsWhilePlayingSaysWhatFailed) {
  const std::string track = File("long.wav"), played = File("played.wav");
  // Twenty seconds: the device still has writes to refuse after the limit, which the output
  // reaches long before.
  testsupport::WriteFileBytes(track, testsupport::WavFileBytes(1, 2, 44100, 16, std::vector<uint8_t>(20 * 44100 * 4, 0x11)));
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  testsupport::FileSizeLimit nearlyFull(64 * 1024);
  ASSERT_TRUE(nearlyFull.IsSet());
  Engine().OpenItem(track);
  ASSERT_TRUE(PumpUntil([this] { return !m_texts.empty(); })) << "no box";
  nearlyFull.Lift();
  EXPECT_EQ(m_texts, std::vector<std::string>{"Error # -1001\n\ncannot write " + played + ": File too large"});
}

// A list steps past an entry that is no MP3 and one that is gone, after a track that played or
// as it opens: one box at a time, in list order, each while the list stands on the entry it tells
// of, and then the good entry after them plays.
TEST_F(ErrorMessagesTest, AListTellsOfEachBadEntryInTurnAndPlaysOn) {
  const std::vector<uint8_t> goodData(8820, 0x11), lastData(8820, 0x22);  // 50 ms of stereo each
  const std::string good = File("A.wav"), text = File("B.mp3"), gone = File("C.mp3"), last = File("D.wav");
  testsupport::WriteFileBytes(good, testsupport::WavFileBytes(1, 2, 44100, 16, goodData));
  testsupport::WriteFileText(text, "not an MP3 at all, only text named as one\n");
  testsupport::WriteFileBytes(last, testsupport::WavFileBytes(1, 2, 44100, 16, lastData));
  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  const std::vector<std::string> expectedTexts = {"Invalid file type.\nThis file is not supported by this player.\n\n" + text,
                                                  "The file " + gone + " cannot be found. "};
  const struct {
    const char* what;
    std::vector<std::string> paths;
  } cases[] = {
      {"after a track that played", {good, text, gone, last}},
      {"as the list opens", {text, gone, last}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_texts.clear(), m_listIndexes.clear(), m_mostBoxesUp = 0;
    std::filesystem::remove(played);
    const int lastIndex = static_cast<int>(c.paths.size()) - 1;
    auto list = std::make_unique<media::CSongList>();
    apptest::FillLocalList(*list, c.paths);
    ASSERT_EQ(Engine().PlayTrackList(std::move(list)), 0);
    ASSERT_TRUE(PumpUntil([&] { return Engine().GetCurrentIndex() == lastIndex && EndHandled(); }));
    EXPECT_EQ(m_texts, expectedTexts);
    EXPECT_EQ(m_listIndexes, (std::vector<int>{lastIndex - 2, lastIndex - 1}));
    EXPECT_EQ(m_mostBoxesUp, 1);
    EXPECT_EQ(testsupport::WavData(played), lastData);
  }
}

}  // namespace

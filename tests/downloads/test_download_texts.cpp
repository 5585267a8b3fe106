// What the download dialogs compute and show: names of downloaded files, the progress figures
// and the Download File lines.
#include <gtest/gtest.h>

#include <fstream>

#include "app/downloads/download_entry_text.h"
#include "app/downloads/download_progress_meter.h"
#include "app/downloads/download_target_name.h"
#include "tests/downloads/download_test_environment.h"
#include "support/scoped_locale.h"
#include "platform/safe_files.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new apptest::QtEnvironment());
using downloadtest::DownloadTest;

TEST(DownloadFileName, TitlesBecomeFileNamesWithTheTrackExtension) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Song", "Song.VQT"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.VQT"},
      {"", "Music.VQT"},
      {"Live.vqt", "Live.vqt"},      // the extension in another case is kept
      {"Mixed.VqT", "Mixed.VqT"},
      {"NoDotVQT", "NoDotVQT.VQT"},  // only ".VQT" is an extension
      {"Song.mp3", "Song.mp3.VQT"},
      // A leading dot would hide the file from file managers and from the folder's listings.
      {".hack//Sign", "hack__Sign.VQT"},
      {"...", "Music.VQT"},
      {"../../escape", "_.._escape.VQT"},
      {".VQT", "VQT.VQT"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DownloadFileName(c.title, "Music"), c.name) << c.title;
}

// Titles are in the user's code page; the file system stores names in UTF-8, where "\xE9" takes
// two bytes and a double-byte character of code page 932 three.
TEST(DownloadFileName, ALongTitleIsCutToAPlainFileNameNeverInsideACharacter) {
  const struct {
    const char* locale;
    std::string character;  // in the code page
    size_t storedBytes;     // its bytes in UTF-8
  } cases[] = {{"en_US", "\xE9", 2}, {"ja_JP.SJIS", "\x93\xFA", 3}, {"C.UTF-8", "\xC5\x99", 2}, {"ja_JP.UTF-8", "\xE6\x97\xA5", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    testsupport::ScopedLocale locale(c.locale);
    std::string title;
    while (title.size() < 259) title += c.character;
    const std::string name = app::DownloadFileName(title, "Music");
    EXPECT_EQ(name.substr(name.size() - 4), ".VQT");
    const std::string stem = name.substr(0, name.size() - 4);
    EXPECT_EQ(stem.size() % c.character.size(), 0u) << "a character was split";
    EXPECT_EQ(stem.find_first_not_of(c.character), std::string::npos);
    // A name from outside holds at most kMaxPlainFileNameBytes as stored, which leaves room for
    // the extension and a number.
    const size_t stored = stem.size() / c.character.size() * c.storedBytes;
    EXPECT_LE(stored, platform::kMaxPlainFileNameBytes);
    EXPECT_LE(stored + 4 + 4, 255u) << "no room for a number";
    EXPECT_GT(stored + c.storedBytes, platform::kMaxPlainFileNameBytes) << "cut more than needed";
  }
}

TEST_F(DownloadTest, ANameInUseGetsTheFirstFreeNumberBeforeItsExtension) {
  const std::string song = Folder() + "Song.VQT";
  EXPECT_EQ(app::FirstFreeNumberedPath(song), song);
  std::ofstream(song) << "x";
  EXPECT_EQ(app::FirstFreeNumberedPath(song), Folder() + "Song1.VQT");
  std::ofstream(Folder() + "Song1.VQT") << "x";
  EXPECT_EQ(app::FirstFreeNumberedPath(song), Folder() + "Song2.VQT");
  std::ofstream(Folder() + "Song3.VQT") << "x";
  EXPECT_EQ(app::FirstFreeNumberedPath(song), Folder() + "Song2.VQT");
}

TEST(DownloadProgressMeter, ThousandBytesASecondWithTwoHundredThousandLeftShowThreeMinutesTwenty) {
  app::DownloadProgressMeter meter;
  meter.Start(0, 1000);
  meter.SetSmoothed(8000);
  // 1000 bytes in the first second keep the smoothed rate where it is.
  const std::string text = meter.Tick(33, 1000, 201000, 2000, "Received", "Time remaining :");
  EXPECT_EQ(meter.Smoothed(), 8000u);
  EXPECT_EQ(meter.SecondsRemaining(), 200u);
  EXPECT_EQ(text, "Received  33% of   197K at      8 kb/s\nTime remaining :   3:20  Bytes Remaining:   195K");
}

TEST(DownloadProgressMeter, RatesOfLargeDownloadsAndResumedOnesCountOnlyNewBytesIn64Bits) {
  app::DownloadProgressMeter meter;
  // A resumed file held 50 MB; 10 MB more came in 2 s: 5 MB/s, though new x 1000 passes 32 bits.
  meter.Start(50'000'000, 0);
  meter.SetSmoothed(8 * 5'000'000);
  meter.Tick(60, 60'000'000, 100'000'000, 2000, "Received", "Time remaining :");
  EXPECT_EQ(meter.Smoothed(), 8u * 5'000'000u);
  EXPECT_EQ(meter.SecondsRemaining(), 8u);
}

TEST(DownloadProgressMeter, TheWaitForTheFirstByteIsNoSlowRateAndTheTimeShownStopsAtADay) {
  app::DownloadProgressMeter meter;
  meter.Start(500, 0);
  // Nothing new for 10 s: the start moves along, so the first bytes are not averaged over it.
  meter.Tick(0, 500, 1'000'000'000, 10'000, "R", "T");
  EXPECT_EQ(meter.Smoothed(), 8u);
  EXPECT_EQ(meter.SecondsRemaining(), app::DownloadProgressMeter::kMaxSecondsShown);
  meter.Tick(0, 1500, 1'000'000'000, 11'000, "R", "T");
  EXPECT_EQ(meter.Smoothed(), 8u + 1000u - 1u);
  // More written than the total announced leaves nothing remaining.
  meter.Tick(100, 3000, 2000, 12'000, "R", "T");
  EXPECT_EQ(meter.SecondsRemaining(), 0u);
}

TEST(DownloadEntryText, LinesNameQualityKindChannelsAndSize) {
  const struct {
    app::DownloadEntry entry;
    const char* line;
  } cases[] = {
      {{false, 2, 44100, 4'000'000, 0x10, 4}, "1. CD quality song -- stereo (3906 KB)"},
      {{true, 1, 8000, 1023, 0x10, 6}, "1. AM quality clip -- mono (0 KB)"},
      {{false, 2, 11025, 2048, 0x10, 6}, "1. FM quality song -- stereo (2 KB)"},
      {{false, 2, 22050, 2048, 0x10, 2}, "1. Near CD quality song -- stereo (2 KB)"},
      {{false, 2, 44099, 2048, 0x10, 2}, "1. Near CD quality song -- stereo (2 KB)"},
      {{false, 2, 48000, 2048, 0x10, 1}, "1. Linear PCM 48.0 kHz song -- stereo (2 KB)"},
      {{false, 1, 22050, 2048, 0x10, 1}, "1. Linear PCM 22.1 kHz song -- mono (2 KB)"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::FormatDownloadEntryLine(0, c.entry), c.line);
  EXPECT_EQ(app::FormatDownloadEntryLine(6, cases[0].entry).substr(0, 3), "7. ");
}

TEST(DownloadEntryText, TheLastEntryAtCdRateOrBelowIsPreselected) {
  auto rates = [](std::initializer_list<uint32_t> list) {
    std::vector<app::DownloadEntry> entries;
    for (uint32_t rate : list) entries.push_back({false, 2, rate, 1000, 0, 4});
    return entries;
  };
  EXPECT_EQ(app::PreselectedDownloadEntry(rates({22050, 44100, 48000})), 1);
  EXPECT_EQ(app::PreselectedDownloadEntry(rates({48000, 96000})), 0);
  EXPECT_EQ(app::PreselectedDownloadEntry(rates({8000, 48000, 11025})), 2);
  EXPECT_EQ(app::PreselectedDownloadEntry({}), 0);
}

}  // namespace

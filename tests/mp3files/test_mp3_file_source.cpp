// The MP3 file source: durations of constant and variable bit rate files of every version
// against the length mpg123 decodes, the seek table and where seeks start, the ID3v1 texts, the
// stream's format, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/mp3_file_source.h"
#include "support/file_bytes.h"
#include "support/scoped_locale.h"
#include "tests/mp3files/mp3_file_fixtures.h"

namespace {

using media::CMp3FileSource;
using mp3test::Fixture;

TEST(Mp3FileSource, DurationIsTheTrueLengthInWholeSeconds) {
  const auto lengths = mp3test::ReferenceLengths();
  ASSERT_GE(lengths.size(), 11u);
  for (const auto& [name, reference] : lengths) {
    SCOPED_TRACE(name);
    CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(Fixture(name + ".mp3"), 0), engine::kEngineOk);
    EXPECT_EQ(source.GetDuration(), static_cast<int>(reference.samples / reference.rate * 1000));
    const media::Mp3StreamMeasure& measure = source.GetStreamMeasure();
    // The frames a decoder plays are the frames counted (or named by the VBR header).
    EXPECT_EQ(measure.samples, reference.samples) << "frames " << measure.frames;
    EXPECT_EQ(measure.vbr, name.rfind("vbr_", 0) == 0);
    EXPECT_EQ(measure.hasVbrHeader, name.find("xing") != std::string::npos);
  }
}

TEST(Mp3FileSource, VariableBitRateTakesTheAverageRate) {
  // The first audio frame's rate of the file without a header is far from the average: taken
  // for the whole file, it would make the file's length off by more than a second.
  for (const char* name : {"vbr_m1_44k_xing.mp3", "vbr_m1_44k_noheader.mp3"}) {
    SCOPED_TRACE(name);
    CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(Fixture(name), 0), engine::kEngineOk);
    const media::CMp3FileInfo& info = source.GetFileInfo();
    const uint64_t bytes = info.audioEnd - info.firstFrameOffset;
    const double seconds = 164736.0 / 44100;
    if (std::strstr(name, "noheader")) {
      EXPECT_GE(std::abs(bytes * 8.0 / info.firstHeader.bitRate - seconds), 1.0);
    }
    EXPECT_NEAR(source.GetStreamMeasure().bitRate, bytes * 8 / seconds, 1000.0);
    engine::CMediaFormat format;
    ASSERT_EQ(source.GetSongFileInfo(0, &format), engine::kEngineOk);
    EXPECT_EQ(format.GetBitrate(), source.GetStreamMeasure().bitRate / 1000);
  }
}

TEST(Mp3FileSource, ConstantBitRateDurationFollowsTheFirstFrame) {
  CMp3FileSource source(nullptr);
  ASSERT_EQ(source.Open(Fixture("cbr_m1_44k_128.mp3"), 0), engine::kEngineOk);
  const media::CMp3FileInfo& info = source.GetFileInfo();
  const uint32_t dataLength = info.audioEnd - info.firstFrameOffset - 1;
  ASSERT_NE(source.GetStreamRecord(), nullptr);
  EXPECT_EQ(source.GetStreamRecord()->dataLength, dataLength);
  EXPECT_EQ(source.GetStreamRecord()->bitRate, 128u);
  EXPECT_EQ(source.GetDuration(), static_cast<int>(uint64_t{dataLength} * 8 / 128000 * 1000));
  // The whole range is played, the last byte too.
  EXPECT_EQ(source.GetDataLength(), static_cast<int>(dataLength + 1));

  engine::CMediaFormat format;
  ASSERT_EQ(source.GetSongFileInfo(3, &format), engine::kEngineOk);
  EXPECT_EQ(format.GetBitrate(), 128u);
  EXPECT_EQ(format.GetSongFileValue(), dataLength);
  EXPECT_EQ(format.GetRequestedRate(), 44100u);
  EXPECT_EQ(format.GetSampleRate(), 44100u);
  EXPECT_EQ(format.GetChannels(), 2u);
  EXPECT_EQ(format.GetBytesPerSample(), 2u);
  EXPECT_EQ(format.GetSongKind(), engine::kSongKindEntire);
  EXPECT_EQ(format.GetExportFlag(), 1u);
  EXPECT_EQ(format.GetEntryFlag(), 2u);
  EXPECT_EQ(format.GetCodecType(), engine::kCodecMp3);
}

TEST(Mp3SeekTable, PointsFivePerSecond) {
  // Ten seconds of 128 kbit/s: 50 steps of 200 ms, the first point and the end.
  const uint32_t b = 160000;
  const auto table = media::BuildMp3SeekTable(1000, b, 10, 128000);
  ASSERT_EQ(table.size(), 52u);
  EXPECT_EQ(table[0].offset, 1000u);
  EXPECT_EQ(table[0].timeMs, 0u);
  EXPECT_EQ(table[6].offset, 1000u + 6 * (b / 50));
  EXPECT_EQ(table[6].timeMs, 1200u);
  EXPECT_EQ(table[50].timeMs, 10000u);
  EXPECT_EQ(table[51].offset, 1000u + b);
  EXPECT_EQ(table[51].timeMs, 10000u);
  // 10.9 seconds of data: the points keep to the bytes of their times, the last one to the end.
  const uint32_t longer = 174400;
  const auto tail = media::BuildMp3SeekTable(0, longer, 10, 128000);
  ASSERT_EQ(tail.size(), 52u);
  EXPECT_EQ(tail[25].offset, 80000u);
  EXPECT_EQ(tail[50].offset, 160000u);
  EXPECT_EQ(tail[51].offset, longer);
  // Under a second: three points, the last two at the end of the data and time 0.
  const auto shortTable = media::BuildMp3SeekTable(7, 900, 0, 128000);
  ASSERT_EQ(shortTable.size(), 3u);
  EXPECT_EQ(shortTable[0].offset, 7u);
  EXPECT_EQ(shortTable[1].offset, 907u);
  EXPECT_EQ(shortTable[2].offset, 907u);
  EXPECT_EQ(shortTable[1].timeMs, 0u);
  EXPECT_EQ(shortTable[2].timeMs, 0u);
}

TEST(Mp3FileSource, SeeksStartAtThePointBeforeTheTime) {
  CMp3FileSource source(nullptr);
  ASSERT_EQ(source.Open(Fixture("cbr_m1_44k_128.mp3"), 0), engine::kEngineOk);
  const auto& table = source.GetSeekTable();
  ASSERT_EQ(table.size(), 3u * 5 + 2);
  EXPECT_EQ(source.GetStreamRecord()->seekCount, table.size()) << "the count the record gave before the table was made";
  struct Case {
    uint32_t ms;
    size_t point;
    uint32_t skip;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {199, 0, 199}, {200, 1, 0}, {1250, 6, 50}, {2999, 14, 199}, {3000, 16, 0}, {60000, 16, 57000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(source.SeekTo(c.ms), static_cast<int>(c.ms));
    // A frame (417 bytes at 128 kbit/s and 44100 Hz) in front of the point.
    const uint32_t point = table[c.point].offset - table[0].offset;
    EXPECT_EQ(source.GetStartPosition(), point > 417 ? point - 417 : 0);
    EXPECT_EQ(source.GetSkipTime(), c.skip);
    EXPECT_EQ(source.GetStartTime(), c.ms);
  }
}

TEST(Mp3FileSource, Id3v1Texts) {
  CMp3FileSource source(nullptr);
  ASSERT_EQ(source.Open(Fixture("cbr_m1_44k_128.mp3"), 0), engine::kEngineOk);
  struct Case {
    int key;
    const char* text;
  } cases[] = {{5, "Title"}, {7, "Artist"}, {6, "Album"}, {2, "2001"}, {38, "Comment"}};
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(source.GetTextItem(c.key, nullptr, 0), static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(source.GetTextItem(c.key, buffer, sizeof buffer), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
  // A short buffer: cut, NUL-terminated.
  char small[4];
  EXPECT_EQ(source.GetTextItem(7, small, sizeof small), 3);
  EXPECT_STREQ(small, "Art");
  EXPECT_EQ(source.GetTextItem(8, nullptr, 0), media::kErrMp3NoText);
  // No ID3v1 tag: no texts at all.
  CMp3FileSource untagged(nullptr);
  ASSERT_EQ(untagged.Open(Fixture("cbr_m2_22k_mono.mp3"), 0), engine::kEngineOk);
  for (int key : {2, 5, 6, 7, 38}) EXPECT_EQ(untagged.GetTextItem(key, nullptr, 0), media::kErrMp3NoText);
}

// A UTF-8 text that a tagger cut to an ID3v1 field (to its end, or a byte short of it to keep a
// terminating zero) often ends inside a character: those first bytes of it are left out, so that
// the rest reads as the UTF-8 it is; Latin-1 texts, whatever their length, are read as before.
TEST(Mp3FileSource, Id3v1TextsCutInsideAUtf8Character) {
  const testsupport::ScopedLocale utf8("C.UTF-8");
  engine::testing::TempFolder folder("mp3tags");
  const std::string cyrillic =
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 \xE2\x80\x94 "
      "\xD0\xA7\xD0\xB0\xD0\xB9";               // "Привет, мир — Чай", 31 bytes
  const std::string kanji = "\xE6\x97\xA5";     // 日
  const std::string note = "\xF0\x9F\x8E\xB5";  // 🎵
  const auto repeated = [](const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  const struct {
    const char* what;
    std::string field;  // at most the field's bytes: what a tagger cut the text to
    bool inComment;     // the comment of a tag with a track number (28 bytes), else the title (30)
    std::string shown;
  } cases[] = {
      {"two-byte letter cut after its first byte", cyrillic.substr(0, 30), false, cyrillic.substr(0, 29)},
      {"the same in a comment in front of a track number", cyrillic.substr(0, 28), true, cyrillic.substr(0, 27)},
      {"three-byte character cut after one byte", "a" + repeated(kanji, 9) + "\xE6\x97", false,
       "a" + repeated(kanji, 9)},
      {"three-byte character cut after two bytes", "ab" + repeated(kanji, 9) + "\xE6", false,
       "ab" + repeated(kanji, 9)},
      {"four-byte character cut after three bytes", "abc" + repeated(note, 6) + "\xF0\x9F\x8E", false,
       "abc" + repeated(note, 6)},
      {"four-byte character cut after one byte", "ab" + repeated(note, 6) + "abc\xF0", false,
       "ab" + repeated(note, 6) + "abc"},
      {"whole characters that fill the field", repeated(kanji, 10), false, repeated(kanji, 10)},
      {"Latin-1 ending in a letter that looks like a lead byte", repeated("x", 26) + "Caf\xE9", false,
       repeated("x", 26) + "Caf\xC3\xA9"},
      {"Latin-1 with other letters in front", "M\xFCller " + repeated("x", 21) + "\xC7", false,
       "M\xC3\xBCller " + repeated("x", 21) + "\xC3\x87"},
      {"two-byte letter cut one byte short of the field", repeated("\xD0\x96", 14) + "\xD0", false, repeated("\xD0\x96", 14)},
      {"a short text cut after a letter's first byte", "\xCE\xA9" + repeated("x", 6) + "\xCE", false, "\xCE\xA9" + repeated("x", 6)},
      {"a short comment cut inside a letter", cyrillic.substr(0, 26), true, cyrillic.substr(0, 25)},
      {"short Latin-1 ending in a letter that looks like a lead byte", "Abc \xD0", false, "Abc \xC3\x90"},
      {"short Latin-1 with other letters in front", "M\xFCller \xD0", false, "M\xC3\xBCller \xC3\x90"},
      {"a broken character inside the text is no cut", "\xCE\xA9x\xCE" + repeated("x", 3), false,
       "\xC3\x8E\xC2\xA9x\xC3\x8E" + repeated("x", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = mp3test::CbrFrames(4);
    mp3test::Append(bytes, c.inComment ? mp3test::Id3v1("Song", c.field, 3) : mp3test::Id3v1(c.field, "", 0));
    const std::string path = folder.File("tagged.mp3");
    testsupport::WriteFileBytes(path, bytes);
    CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(path, 0), engine::kEngineOk);
    char buffer[128];
    const int length = source.GetTextItem(c.inComment ? 38 : 5, buffer, sizeof buffer);
    ASSERT_GE(length, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.shown);
  }
}

// A cover picture in a tag behind the audio is no playing time: the duration and the seek
// table's end are those of the audio alone.
TEST(Mp3FileSource, TagsBehindTheAudioAddNoTime) {
  engine::testing::TempFolder folder("mp3endtags");
  const std::vector<uint8_t> audio = mp3test::CbrFrames(200);  // 5.2 s at 128 kbit/s
  const std::vector<uint8_t> id3v1 = mp3test::Id3v1("Song", "", 0);
  const struct {
    const char* what;
    std::vector<std::vector<uint8_t>> trailers;
  } cases[] = {
      {"nothing", {}},
      {"an APEv2 tag with a cover", {mp3test::ApeTag(64 * 1024, true)}},
      {"an ID3v2 tag with a cover and a footer", {mp3test::FootedId3v2(48 * 1024)}},
      {"both and an ID3v1 tag", {mp3test::FootedId3v2(48 * 1024), mp3test::ApeTag(64 * 1024, false), id3v1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = audio;
    for (const auto& trailer : c.trailers) mp3test::Append(bytes, trailer);
    const std::string path = folder.File("tagged.mp3");
    testsupport::WriteFileBytes(path, bytes);
    CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(path, 0), engine::kEngineOk);
    EXPECT_EQ(source.GetDuration(), 5000);
    EXPECT_EQ(source.GetDataLength(), static_cast<int>(audio.size()));
    ASSERT_FALSE(source.GetSeekTable().empty());
    EXPECT_EQ(source.GetSeekTable().back().offset, audio.size() - 1);
  }
}

TEST(Mp3FileSource, RefusalsAndTheClosedState) {
  engine::testing::TempFolder folder("mp3source");
  CMp3FileSource source(nullptr);
  engine::CMediaFormat format;
  EXPECT_EQ(source.GetSongFileInfo(0, &format), engine::kErrMissing);
  EXPECT_EQ(source.SeekTo(500), 0);
  EXPECT_EQ(source.Open(folder.File("missing.mp3"), 0), engine::kErrFileOpenFailed);
  const std::string text = folder.File("text.mp3");
  testsupport::WriteFileBytes(text, std::vector<uint8_t>(3000, 'a'));
  EXPECT_EQ(source.Open(text, 0), media::kErrNotMp3);
  EXPECT_EQ(source.GetSongFileInfo(0, &format), engine::kErrMissing);
  EXPECT_EQ(source.GetSongFileCount(), 0);
  const std::string empty = folder.File("empty.mp3");
  testsupport::WriteFileBytes(empty, {});
  EXPECT_EQ(source.Open(empty, 0), media::kErrNotMp3);
  // Open after a refusal works, and Close forgets everything.
  ASSERT_EQ(source.Open(Fixture("cbr_m2_22k_mono.mp3"), 0), engine::kEngineOk);
  EXPECT_EQ(source.GetSongFileCount(), 1);
  source.Close();
  EXPECT_EQ(source.GetSongFileInfo(0, &format), engine::kErrMissing);
  EXPECT_EQ(source.GetDuration(), 0);
}

TEST(Mp3FileSource, UnicodeTextsInAnId3v2TagDoNotHideTheFirstFrame) {
  // lame's UTF-16 texts start with a byte-order mark (0xFF 0xFE) that parses as a layer I header.
  const std::vector<uint8_t> file = engine::testing::ReadFile(Fixture("cbr_m1_48k_info_id3v2.mp3"));
  CMp3FileSource source(nullptr);
  ASSERT_EQ(source.Open(Fixture("cbr_m1_48k_info_id3v2.mp3"), 0), engine::kEngineOk);
  const media::CMp3FileInfo& info = source.GetFileInfo();
  EXPECT_EQ(info.firstHeader.layer, 3);
  EXPECT_EQ(info.firstHeader.sampleRate, 48000);
  EXPECT_EQ(info.firstHeader.channels, 1);
  ASSERT_LT(info.firstFrameOffset + 4, file.size());
  EXPECT_EQ(file[info.firstFrameOffset], 0xFF);
}

}  // namespace

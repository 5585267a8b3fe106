// The MP3 file scanner on files of lame and of an independent Lyrics3 writer (the audio range
// leaves out every tag), and on small files built here that show each rule of the search:
// skipped false syncs, ID3v1 with and without a track number, Lyrics3 windows, short files.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/file_io.h"
#include "media/mp3_file_scanner.h"
#include "support/file_bytes.h"
#include "tests/mp3files/mp3_file_fixtures.h"

namespace {

using media::CMp3FileInfo;
using media::CMp3FileScanner;
using mp3test::Append;
using mp3test::Fixture;

// Scans a file; false when GetInfo fails.
bool Scan(const std::string& path, CMp3FileInfo* info) {
  foundation::CFileIO file;
  if (file.Open(path, foundation::CFileIO::kModeRead) != foundation::CFileIO::kOk) return false;
  CMp3FileScanner scanner(&file);
  return scanner.GetInfo(*info);
}

class ScannerFiles : public ::testing::Test {
 protected:
  bool ScanBytes(const std::vector<uint8_t>& bytes, CMp3FileInfo* info) {
    const std::string path = folder.File("f.mp3");
    testsupport::WriteFileBytes(path, bytes);
    return Scan(path, info);
  }
  engine::testing::TempFolder folder{"mp3scan"};
};

uint64_t FileSize(const std::string& name) { return std::filesystem::file_size(Fixture(name)); }

// The size of the ID3v2 tag at the start of a file, from its header (sync-safe size, no footer).
uint32_t Id3v2Size(const std::string& name) {
  const std::vector<uint8_t> head = engine::testing::ReadFile(Fixture(name));
  if (head.size() < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  return 10 + ((head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9]);
}

TEST(Mp3FileScanner, TheAudioRangeOfEncodedFilesLeavesOutEveryTag) {
  struct Case {
    const char* name;
    bool id3v1;
    const char* lyricsSource;  // the file the Lyrics3 block and ID3v1 tag were appended to
  } cases[] = {
      {"cbr_m1_44k_128.mp3", true, nullptr},        {"cbr_m1_48k_info_id3v2.mp3", false, nullptr},
      {"vbr_m1_44k_xing.mp3", false, nullptr},      {"vbr_m1_44k_noheader.mp3", false, nullptr},
      {"cbr_m2_22k_mono.mp3", false, nullptr},      {"vbr_m2_24k_noheader.mp3", false, nullptr},
      {"cbr_m25_11k.mp3", false, nullptr},          {"vbr_m25_8k_xing.mp3", false, nullptr},
      {"lyrics3_v1.mp3", true, "cbr_m2_22k_mono.mp3"}, {"lyrics3_v2.mp3", true, "cbr_m25_11k.mp3"},
      {"lyrics3_v2_across.mp3", true, "cbr_m25_11k.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMp3FileInfo info;
    ASSERT_TRUE(Scan(Fixture(c.name), &info));
    ASSERT_TRUE(info.found);
    const uint32_t id3v2 = Id3v2Size(c.name);
    EXPECT_EQ(info.id3v2Bytes, id3v2);
    EXPECT_EQ(info.firstFrameOffset, id3v2);
    EXPECT_EQ(info.hasId3v1, c.id3v1);
    const uint64_t size = FileSize(c.name);
    if (c.lyricsSource) {
      EXPECT_EQ(info.audioEnd, FileSize(c.lyricsSource));
      EXPECT_EQ(info.lyrics3Bytes, size - 128 - FileSize(c.lyricsSource));
    } else {
      EXPECT_EQ(info.lyrics3Bytes, 0u);
      EXPECT_EQ(info.audioEnd, size - (c.id3v1 ? 128 : 0));
    }
    EXPECT_FALSE(info.hasDataFrames);
  }
}

TEST(Mp3FileScanner, Id3v1TextsOfLame) {
  CMp3FileInfo info;
  ASSERT_TRUE(Scan(Fixture("cbr_m1_44k_128.mp3"), &info));
  EXPECT_STREQ(info.id3v1.title, "Title");
  EXPECT_STREQ(info.id3v1.artist, "Artist");
  EXPECT_STREQ(info.id3v1.album, "Album");
  EXPECT_STREQ(info.id3v1.year, "2001");
  EXPECT_STREQ(info.id3v1.comment, "Comment");
  EXPECT_EQ(info.id3v1.hasTrack, 1);
  EXPECT_EQ(info.id3v1.track, 7);
  EXPECT_EQ(info.firstHeader.bitRate, 128000);
  EXPECT_EQ(info.firstHeader.sampleRate, 44100);
}

TEST_F(ScannerFiles, EmptyFilesAndFilesWithoutFrames) {
  CMp3FileInfo info;
  EXPECT_FALSE(ScanBytes({}, &info));
  EXPECT_FALSE(Scan(folder.File("missing.mp3"), &info));
  // Bytes with no header at all, and sync patterns that are all invalid.
  ASSERT_TRUE(ScanBytes(std::vector<uint8_t>(5000, 0x41), &info));
  EXPECT_FALSE(info.found);
  ASSERT_TRUE(ScanBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, &info));
  EXPECT_FALSE(info.found);
  // Three bytes: too short for a header.
  ASSERT_TRUE(ScanBytes({0xFF, 0xFB, 0x90}, &info));
  EXPECT_FALSE(info.found);
}

TEST_F(ScannerFiles, AnInvalidSyncIsPassedByOneByte) {
  // A sync with emphasis 2, whose own third byte starts the real header one byte later cannot
  // happen; so: junk, the invalid header, junk, then a real frame.
  std::vector<uint8_t> bytes = {0x00, 0x12, 0xFF, 0xFB, 0x90, 0x42, 0x33, 0xFF, 0x10};
  const size_t real = bytes.size();
  Append(bytes, mp3test::CbrFrames(3));
  CMp3FileInfo info;
  ASSERT_TRUE(ScanBytes(bytes, &info));
  ASSERT_TRUE(info.found);
  EXPECT_EQ(info.firstFrameOffset, real);
  EXPECT_EQ(info.audioEnd, bytes.size());
  // A header straddling the 1024-byte windows of the search is found.
  std::vector<uint8_t> far(1022, 0x00);
  Append(far, mp3test::CbrFrames(2));
  ASSERT_TRUE(ScanBytes(far, &info));
  EXPECT_EQ(info.firstFrameOffset, 1022u);
}

TEST_F(ScannerFiles, FreeFormatIsAcceptedAtTheHighestRateOfItsRow) {
  for (const auto& [header, rate] : std::vector<std::pair<std::vector<uint8_t>, int>>{
           {{0xFF, 0xFB, 0x00, 0x00}, 320000}, {{0xFF, 0xF3, 0x00, 0x00}, 160000}, {{0xFF, 0xE3, 0x00, 0x00}, 160000}}) {
    CMp3FileInfo info;
    ASSERT_TRUE(ScanBytes(mp3test::Frame(header, 600), &info));
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.firstHeader.bitRate, rate);
    EXPECT_FALSE(info.firstHeader.hasBitRateIndex);
  }
}

TEST_F(ScannerFiles, Id3v1TrackNumberOnlyWithAZeroByte125) {
  std::vector<uint8_t> bytes = mp3test::CbrFrames(2);
  Append(bytes, mp3test::Id3v1("Song", "A comment of thirty characters", 0));
  CMp3FileInfo info;
  ASSERT_TRUE(ScanBytes(bytes, &info));
  EXPECT_TRUE(info.hasId3v1);
  EXPECT_EQ(info.id3v1.hasTrack, 0);
  EXPECT_STREQ(info.id3v1.comment, "A comment of thirty characters");
  EXPECT_EQ(info.audioEnd, 2 * mp3test::kM1L3_128Length);

  bytes = mp3test::CbrFrames(2);
  Append(bytes, mp3test::Id3v1("Song", "Short", 9));
  ASSERT_TRUE(ScanBytes(bytes, &info));
  EXPECT_EQ(info.id3v1.hasTrack, 1);
  EXPECT_EQ(info.id3v1.track, 9);
  EXPECT_STREQ(info.id3v1.comment, "Short");
  EXPECT_EQ(info.id3v1.genre, 17);
}

TEST_F(ScannerFiles, Lyrics3Blocks) {
  const std::vector<uint8_t> audio = mp3test::CbrFrames(4);
  const std::vector<uint8_t> tag = mp3test::Id3v1("Song", "", 0);
  const std::string block = "LYRICSBEGINsome wordsLYRICSEND";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t lyrics;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> b = audio;
    b.insert(b.end(), block.begin(), block.end());
    Append(b, tag);
    cases.push_back({"v1 block", b, static_cast<uint32_t>(block.size())});
  }
  {
    // Without an ID3v1 tag behind it, a block is not looked for.
    std::vector<uint8_t> b = audio;
    b.insert(b.end(), block.begin(), block.end());
    cases.push_back({"no ID3v1", b, 0});
  }
  {
    // An end marker without a "LYRICSBEGIN" in front of it.
    std::vector<uint8_t> b = audio;
    const std::string end = "no begin hereLYRICSEND";
    b.insert(b.end(), end.begin(), end.end());
    Append(b, tag);
    cases.push_back({"no begin", b, 0});
  }
  {
    // A file shorter than 1024 bytes: no window can be read whole. Its frames are small ones,
    // enough of them to confirm the stream in front of a block the search does not find.
    std::vector<uint8_t> b = mp3test::CbrFrames(3, mp3test::kM1L3_32, mp3test::kM1L3_32Length);
    b.insert(b.end(), block.begin(), block.end());
    Append(b, tag);
    ASSERT_LT(b.size(), 1024u);
    cases.push_back({"short file", b, 0});
  }
  {
    // "LYRICSBEGIN" in the last 11 bytes in front of the second window's end: across windows.
    for (size_t before : {1013u, 1024u, 1025u, 1030u, 1034u, 1035u, 2500u}) {
      std::vector<uint8_t> b = audio;
      std::string lyrics = "LYRICSBEGIN" + std::string(before - 11 - 9, 'x') + "LYRICSEND";
      b.insert(b.end(), lyrics.begin(), lyrics.end());
      Append(b, tag);
      cases.push_back({"across", b, static_cast<uint32_t>(before)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.lyrics));
    CMp3FileInfo info;
    ASSERT_TRUE(ScanBytes(c.bytes, &info));
    EXPECT_EQ(info.lyrics3Bytes, c.lyrics);
    const bool tagged = c.bytes.size() >= 128 && c.bytes[c.bytes.size() - 128] == 'T';
    EXPECT_EQ(info.audioEnd, c.bytes.size() - (tagged ? 128 : 0) - c.lyrics);
  }
}

TEST_F(ScannerFiles, Id3v2TagsInFront) {
  // A tag whose texts hold a false sync (a UTF-16 byte-order mark before 'T'), then frames.
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  const std::vector<uint8_t> text = {'T', 'I', 'T', '2', 0, 0, 0, 10, 0, 0, 1, 0xFF, 0xFE, 'T', 0, 'i', 0, 0, 0, 0};
  Append(tag, text);
  std::vector<uint8_t> bytes = tag;
  Append(bytes, mp3test::CbrFrames(3));
  CMp3FileInfo info;
  ASSERT_TRUE(ScanBytes(bytes, &info));
  ASSERT_TRUE(info.found);
  EXPECT_EQ(info.id3v2Bytes, 30u);
  EXPECT_EQ(info.firstFrameOffset, 30u);
  EXPECT_EQ(info.firstHeader.layer, 3);

  // Two tags back to back, the second with a footer (version 4, flag 0x10).
  std::vector<uint8_t> two = tag;
  const std::vector<uint8_t> second = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 2, 0, 0};
  Append(two, second);
  Append(two, {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 2});
  Append(two, mp3test::CbrFrames(2));
  ASSERT_TRUE(ScanBytes(two, &info));
  EXPECT_EQ(info.id3v2Bytes, 30u + 22u);
  EXPECT_EQ(info.firstFrameOffset, 52u);

  // A tag that claims more bytes than the file has leaves no audio.
  std::vector<uint8_t> past = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
  Append(past, mp3test::CbrFrames(2));
  ASSERT_TRUE(ScanBytes(past, &info));
  EXPECT_FALSE(info.found);
}

// Tags that taggers append behind the audio, in front of any ID3v1 tag, are no audio: an APEv2
// tag (with or without its header) and an ID3v2 tag with a footer, alone or one behind the other.
// A size that does not hold leaves the end where it was.
TEST_F(ScannerFiles, ApeAndFootedId3v2TagsAtTheEnd) {
  using mp3test::ApeTag;
  using mp3test::FootedId3v2;
  const std::vector<uint8_t> audio = mp3test::CbrFrames(6);
  const std::vector<uint8_t> id3v1 = mp3test::Id3v1("Song", "", 0);
  const std::vector<uint8_t> ape = ApeTag(300, true);
  const std::vector<uint8_t> footed = FootedId3v2(200);
  std::vector<uint8_t> notSyncSafe = footed;
  notSyncSafe.back() |= 0x80;
  const struct {
    const char* what;
    std::vector<std::vector<uint8_t>> trailers;  // behind the audio, in this order
    size_t cut;                                  // bytes of them that are tags taken off
  } cases[] = {
      {"APEv2 with header", {ape}, ape.size()},
      {"APEv2 without header, then ID3v1", {ApeTag(100, false), id3v1}, 100 + 32},
      {"ID3v2 with footer", {footed}, footed.size()},
      {"ID3v2 with footer, APEv2, ID3v1", {footed, ape, id3v1}, footed.size() + ape.size()},
      {"APEv2 then ID3v2 with footer", {ape, footed}, ape.size() + footed.size()},
      {"APEv2 size past the file", {ApeTag(100, false, 100000)}, 0},
      {"APEv2 size 0xFFFFFFFF", {ApeTag(100, true, 0xFFFFFFFFLL - 132)}, 0},
      {"APEv2 size below its footer", {ApeTag(0, false, -1)}, 0},
      {"APEv2 header not where the size puts it", {ApeTag(100, true, -4)}, 0},
      {"ID3v2 footer size unlike the header's", {FootedId3v2(200, 150)}, 0},
      {"ID3v2 footer size past the file", {FootedId3v2(200, 0x0FFFFFFF)}, 0},
      {"ID3v2 footer whose size bytes cannot be sync-safe", {notSyncSafe}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = audio;
    for (const auto& trailer : c.trailers) Append(bytes, trailer);
    CMp3FileInfo info;
    ASSERT_TRUE(ScanBytes(bytes, &info));
    const size_t id3v1Bytes = info.hasId3v1 ? id3v1.size() : 0;
    EXPECT_EQ(info.endTagBytes, c.cut);
    EXPECT_EQ(info.audioEnd, bytes.size() - id3v1Bytes - c.cut);
    if (c.cut > 0) {
      EXPECT_EQ(info.audioEnd, audio.size());
    }
  }
  // A headerless tag whose size reaches into the audio is taken at its word: the audio ends
  // where the size says, and never in front of the first frame.
  std::vector<uint8_t> bytes = audio;
  Append(bytes, ApeTag(40, false, 8));
  CMp3FileInfo info;
  ASSERT_TRUE(ScanBytes(bytes, &info));
  EXPECT_EQ(info.audioEnd, audio.size() - 8);
  bytes = {0, 0, 0};
  Append(bytes, mp3test::CbrFrames(3));
  Append(bytes, ApeTag(100, false, 3 * 417 + 2));  // starts at byte 1
  ASSERT_TRUE(ScanBytes(bytes, &info));
  EXPECT_EQ(info.firstFrameOffset, 3u);
  EXPECT_EQ(info.audioEnd, 3u);
}

}  // namespace

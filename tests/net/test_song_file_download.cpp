// A song file downloaded from a stream session into a first-layout track file: what the file
// holds and in which order, pieces in any order and more than once, and the faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "net/download_errors.h"
#include "net/download_progress.h"
#include "net/song_file_download.h"
#include "support/file_bytes.h"
#include "tests/net/download_fixtures.h"

namespace {

using namespace downloadtest;

// Builds one download's inputs: song bytes of the given size, three texts, stream info, two
// pictures, and a choice naming a song-file chunk whose length is the song's size.
struct SongFixture {
  std::vector<uint8_t> title = {'S', 'o', 'n', 'g'};
  std::vector<uint8_t> artist = {'B', 'a', 'n', 'd', '!'};
  std::vector<uint8_t> album = {'L', 'P'};
  std::vector<uint8_t> picture1 = Pattern(37, 7);
  std::vector<uint8_t> picture2 = Pattern(10, 8);
  std::vector<uint8_t> song;
  net::SongFileDownloadItems items;
  net::SongFileChoice choice;

  explicit SongFixture(size_t songSize) {
    // A song-file chunk: the 88-byte record (no seek points) and its audio.
    song = Pattern(songSize, 3);
    // std::min keeps the fill inside the vector when the song is shorter than 88 bytes, in which
    // case the whole song is zeroed.
    std::fill(song.begin(), song.begin() + std::min<size_t>(88, song.size()), 0);
    items.texts = {{5, 3, title}, {7, 3, artist}, {6, 3, album}};
    // Each stream-info byte holds its index plus one, so byte 0 is 1 and byte 1 is 2, and no byte
    // is left zero.
    for (size_t i = 0; i < items.streamInfo.size(); ++i) items.streamInfo[i] = static_cast<uint8_t>(i + 1);
    items.pictures[0] = {true, 1, picture1};
    items.pictures[1] = {true, 9, picture2};
    choice = {media::kChunkSongFile, 2, static_cast<uint32_t>(song.size())};
  }
};

// One 12-byte directory record, with its fields in the order they are read from the file: two
// 16-bit values, then two 32-bit values.
struct Layout1Entry {
  uint16_t type, sub;
  uint32_t length, offset;
};

// Reads the directory's offset as a big-endian word at byte 8, the entry count at that offset plus
// 2, then count records of 12 bytes from offset plus 4; with the directory at 4096, the records
// start at 4100, 4112, and so on.
std::vector<Layout1Entry> Directory(const std::vector<uint8_t>& file) {
  std::vector<Layout1Entry> entries;
  const uint32_t at = Be32(file, 8);
  const uint16_t count = Be16(file, at + 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = at + 4 + 12 * i;
    entries.push_back({Be16(file, e), Be16(file, e + 2), Be32(file, e + 4), Be32(file, e + 8)});
  }
  return entries;
}

// Writes the 3000-byte song in three 1000-byte pieces, then checks the header, the order and
// placement of every entry, and the bytes of the song, first picture and artist.
TEST(SongFileDownload, WritesTextsStreamInfoPicturesAndSongFileThenTheDirectory) {
  Folder folder("song_order");
  SongFixture fixture(3000);
  net::CSongFileDownload download;
  const std::string path = folder.File("song.vqt");
  ASSERT_EQ(download.Start(path, fixture.items, fixture.choice), 0);
  for (size_t at = 0; at < fixture.song.size(); at += 1000)
    ASSERT_EQ(download.WriteData(static_cast<uint32_t>(at), std::span(fixture.song).subspan(at, 1000)), 0);
  ASSERT_TRUE(download.IsFinished());
  EXPECT_EQ(download.Progress(), 100);

  const std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Vorq");
  EXPECT_EQ(Be16(file, 6), 2);
  const std::vector<Layout1Entry> entries = Directory(file);
  // The texts keep the order of items.texts (5, 7, 6), not a sorted order; after them come stream
  // info, the two pictures in order, and the song last.
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {{1, 5}, {1, 7}, {1, 6}, {2, 0}, {5, 1}, {5, 2}, {4, 2}};
  ASSERT_EQ(entries.size(), expected.size());
  // Starts at 16, just past the header; each entry must begin 4-aligned, at or after the previous
  // entry's end, and the sum is taken in 64 bits so it cannot wrap.
  uint64_t previousEnd = 16;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(std::make_pair(entries[i].type, entries[i].sub), expected[i]) << i;
    EXPECT_EQ(entries[i].offset % 4, 0u) << i;
    EXPECT_GE(entries[i].offset, previousEnd) << i;
    previousEnd = uint64_t{entries[i].offset} + entries[i].length;
  }
  // The directory itself starts after the last entry and is 4-aligned too.
  EXPECT_GE(Be32(file, 8), previousEnd);
  EXPECT_EQ(Be32(file, 8) % 4, 0u);
  const Layout1Entry& song = entries.back();
  EXPECT_TRUE(std::equal(fixture.song.begin(), fixture.song.end(), file.begin() + song.offset));
  const Layout1Entry& picture = entries[4];
  // The picture entry is 4 bytes longer than its data: 41 bytes for the 37-byte picture, with its
  // number 1 in the first two bytes.
  EXPECT_EQ(picture.length, 4 + fixture.picture1.size());
  EXPECT_EQ(Be16(file, picture.offset), 1);
  const Layout1Entry& artist = entries[1];
  // The artist entry holds 3, then 5, then the five bytes "Band!" at +4 through +8.
  EXPECT_EQ(Be16(file, artist.offset), 3);
  EXPECT_EQ(Be16(file, artist.offset + 2), 5);
  EXPECT_EQ(std::string(file.begin() + artist.offset + 4, file.begin() + artist.offset + 9), "Band!");
}

// Pieces as a table of (offset, length) in the order they arrive; whether the song is complete
// afterwards.
struct PieceOrder {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> pieces;
  // Whether IsFinished is expected to be true after the last piece.
  bool finished;
};

TEST(SongFileDownload, CompleteWhenEveryByteIsCoveredWhateverTheOrder) {
  const uint32_t n = 4000;
  // "overlapping" covers 0..1499, 1000..2999 and 2500..3999, so all 4000 bytes; "hole in the
  // middle" never writes bytes 1999 and 2000.
  const std::vector<PieceOrder> cases = {
      {"in order", {{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 1000}}, true},
      {"reversed", {{3000, 1000}, {2000, 1000}, {1000, 1000}, {0, 1000}}, true},
      {"overlapping", {{0, 1500}, {1000, 2000}, {2500, 1500}}, true},
      // Duplicates sum to the song's size but leave a hole: not complete.
      {"duplicated with a hole", {{0, 1000}, {0, 1000}, {2000, 1000}, {3000, 1000}}, false},
      {"hole in the middle", {{0, 1999}, {2001, 1999}}, false},
      {"hole filled last", {{0, 1999}, {2001, 1999}, {1999, 2}}, true},
      {"one byte pieces at the ends", {{1, 3998}, {3999, 1}, {0, 1}}, true},
  };
  for (const PieceOrder& order : cases) {
    Folder folder("song_pieces");
    SongFixture fixture(n);
    net::CSongFileDownload download;
    const std::string path = folder.File("song.vqt");
    ASSERT_EQ(download.Start(path, fixture.items, fixture.choice), 0) << order.name;
    for (auto [offset, length] : order.pieces)
      ASSERT_EQ(download.WriteData(offset, std::span(fixture.song).subspan(offset, length)), 0) << order.name;
    EXPECT_EQ(download.IsFinished(), order.finished) << order.name;
    if (!order.finished) {
      EXPECT_LT(download.Progress(), 100) << order.name;
      // In the duplicated case the pieces add up to 4000, so this only holds if bytes written
      // twice are counted once.
      EXPECT_LT(download.BytesWritten(), n) << order.name;
      continue;
    }
    const std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
    const Layout1Entry song = Directory(file).back();
    ASSERT_EQ(song.length, n) << order.name;
    EXPECT_TRUE(std::equal(fixture.song.begin(), fixture.song.end(), file.begin() + song.offset)) << order.name;
    // The directory follows the song's end even when its first piece came last.
    EXPECT_GE(Be32(file, 8), uint64_t{song.offset} + song.length) << order.name;
  }
}

TEST(SongFileDownload, FaultsWriteNothing) {
  Folder folder("song_faults");
  SongFixture fixture(1000);
  net::CSongFileDownload download;
  const std::string path = folder.File("song.vqt");
  ASSERT_EQ(download.Start(path, fixture.items, fixture.choice), 0);
  ASSERT_EQ(download.WriteData(0, std::span(fixture.song).first(100)), 0);
  // Flushes first so that the snapshot holds the 100 bytes already accepted.
  download.Flush();
  const std::vector<uint8_t> before = testsupport::ReadFileBytes(path);
  const std::vector<uint8_t> piece(200, 0xEE);
  // A piece that reaches past the song's end, and one whose offset plus length wraps 32 bits.
  EXPECT_EQ(download.WriteData(900, piece), net::kErrNetwork);
  // 0xFFFFFF80 + 200 is 0x100000048, which wraps to 72 in 32 bits and would otherwise land inside
  // the song.
  EXPECT_EQ(download.WriteData(0xFFFFFF80u, piece), net::kErrNetwork);
  download.Flush();
  EXPECT_EQ(testsupport::ReadFileBytes(path), before);
  EXPECT_EQ(download.BytesWritten(), 100u);
}

TEST(SongFileDownload, BlockEntryTakesTheLengthOfTheDataPresent) {
  Folder folder("song_block");
  SongFixture fixture(500);
  net::CSongFileDownload download;
  const std::string path = folder.File("song.vqt");
  ASSERT_EQ(download.Start(path, fixture.items, fixture.choice), 0);
  const std::vector<uint8_t> block = Pattern(30, 5);
  // The block announces 1000 bytes but carries 30.
  ASSERT_EQ(download.WriteBlock(12, 0, 1000, block), 0);
  ASSERT_EQ(download.WriteData(0, fixture.song), 0);
  ASSERT_TRUE(download.IsFinished());
  const std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
  const std::vector<Layout1Entry> entries = Directory(file);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[6].type, 12);
  EXPECT_EQ(entries[6].length, 30u);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + entries[6].offset));
}

// Bytes and total are followed by the finished flag. A zero total gives 0 unless finished, which
// gives 100, and a full count gives only 99 until the flag is set. 0xC0000000 times 100 is past 32
// bits, yet the result is still 75.
TEST(SongFileDownload, ProgressIsZeroForAnEmptyTotalAndBelow100UntilFinished) {
  EXPECT_EQ(net::DownloadPercent(0, 0, false), 0);
  EXPECT_EQ(net::DownloadPercent(5, 0, false), 0);
  EXPECT_EQ(net::DownloadPercent(0, 0, true), 100);
  EXPECT_EQ(net::DownloadPercent(999, 1000, false), 99);
  EXPECT_EQ(net::DownloadPercent(1000, 1000, false), 99);
  // Large files: the product of bytes and 100 does not wrap.
  EXPECT_EQ(net::DownloadPercent(0xC0000000ull, 0xFFFFFFFFull, false), 75);
}

}  // namespace

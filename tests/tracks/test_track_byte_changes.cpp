// Every single-byte change in what the header digest and the signed digest table cover makes the
// reader refuse a finished second-layout file; changes to audio and pictures, which the Sealtone
// marks cover instead, and to first-layout files pass.
#include <gtest/gtest.h>

#include <set>

#include "engine/engine_errors.h"
#include "media/track_file_source.h"
#include "support/file_bytes.h"
#include "tests/tracks/track_fixtures.h"

namespace {

using tracktest::Be16;
using tracktest::Be32;

// A labelled half-open byte span [begin, end); the label goes into every failure message, so a
// refusal that didn't happen names the structure the byte belongs to.
struct Range {
  const char* what;
  size_t begin;
  size_t end;
};

// The covered ranges, found by walking the file here rather than through the reader.
std::vector<Range> CoveredRanges(const std::vector<uint8_t>& file) {
  // The big-endian word at 16 counts the directory entries. The directory starts at 20 with 12
  // bytes per entry, and a 20-byte digest follows it, so the first range runs to its end. With 6
  // entries it is 0 to 20 + 72 + 20 = 112.
  const uint32_t count = Be32(file, 16);
  std::vector<Range> ranges{{"header, directory and digest", 0, 20 + count * 12 + 20}};
  // Each entry holds the chunk offset at +0, a 16-bit type at +4 and the length at +8. Types 1, 7
  // and 8 are covered whole. A type 4 song-file record is covered in pieces below.
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 20 + i * 12;
    const uint32_t offset = Be32(file, e), length = Be32(file, e + 8);
    const uint16_t type = Be16(file, e + 4);
    if (type == 1) ranges.push_back({"text chunk", offset, offset + length});
    if (type == 7) ranges.push_back({"signature block", offset, offset + length});
    if (type == 8) ranges.push_back({"digest table, chain and signature", offset, offset + length});
    if (type == 4) {
      ranges.push_back({"song-file record", offset, offset + 92});
      // Inside a song-file record, the word at +84 is the seek table's offset from the record
      // start and the word at +80 is its point count, at 8 bytes a point.
      const uint32_t seekAt = Be32(file, offset + 84), points = Be32(file, offset + 80);
      ranges.push_back({"seek table", offset + seekAt, offset + seekAt + points * 8});
      // Extra records form a chain. The word at record +88 gives the first one's offset from the
      // record start, each extra's word at +8 links the next, and 0 ends the chain. Each extra
      // covers a 12-byte head plus the length at its +4.
      for (uint32_t extra = Be32(file, offset + 88); extra != 0; extra = Be32(file, offset + extra + 8))
        ranges.push_back({"extra record", offset + extra, offset + extra + 12 + Be32(file, offset + extra + 4)});
    }
  }
  return ranges;
}

// Audio and picture bytes: not covered by the table.
std::vector<Range> UncoveredRanges(const std::vector<uint8_t>& file) {
  std::vector<Range> ranges;
  // The directory is walked the same way as in CoveredRanges, but only pictures (type 5) and the
  // audio of song-file records are kept.
  const uint32_t count = Be32(file, 16);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 20 + i * 12;
    const uint32_t offset = Be32(file, e), length = Be32(file, e + 8);
    const uint16_t type = Be16(file, e + 4);
    if (type == 5) ranges.push_back({"picture", offset, offset + length});
    if (type == 4) {
      // Audio starts at the offset in the first seek point, the first word of the seek table,
      // taken from the record start. It runs for the length held at record +68.
      const uint32_t first = Be32(file, offset + Be32(file, offset + 84));
      ranges.push_back({"audio", offset + first, offset + first + Be32(file, offset + 68)});
    }
  }
  return ranges;
}

// Flips the mask's bits in one byte of a copy, so each change is tested alone against the
// unchanged file. A fresh reader opens the result and its code is returned.
int OpenChanged(const std::vector<uint8_t>& original, size_t at, uint8_t mask, const std::string& path) {
  std::vector<uint8_t> bytes = original;
  bytes[at] ^= mask;
  testsupport::WriteFileBytes(path, bytes);
  media::CTrackFileSource reader(nullptr);
  return reader.Open(path, 0);
}

TEST(TrackByteChanges, EveryCoveredByteIsCheckedAndOthersPass) {
  tracktest::Folder folder("bytes");
  const std::string gif = folder.File("cover.gif");
  // A small picture file, so the generated track has a picture range to change among the uncovered
  // ones.
  testsupport::WriteFileBytes(gif, std::vector<uint8_t>(40, 0x47));
  const std::string source = folder.File("signed.qv1");
  // No --layout is given. Texts, a picture, stream info and two songs, one a clip, give every kind
  // of covered range something to walk.
  ASSERT_EQ(tracktest::Trackgen("--text 5=Title --text 7:4=Artist --picture 1=" + gif + " --stream-info 0,0,0,1000,0,0" +
                                    " --song " + tracktest::Data("aac/sine_mono_8000.aac") + ",clip" +
                                    " --song " + tracktest::Data("mp3/m1_32k_mono_square_crc.mp3"),
                                source),
            0);
  const std::vector<uint8_t> file = testsupport::ReadFileBytes(source);
  const std::string path = folder.File("changed.qv1");
  {
    media::CTrackFileSource reader(nullptr);
    // The unchanged file must open, so any refusal below comes from the changed byte alone.
    ASSERT_EQ(reader.Open(source, 0), engine::kEngineOk);
  }
  size_t checked = 0;
  for (const Range& range : CoveredRanges(file)) {
    for (size_t at = range.begin; at < range.end; ++at) {
      // Lowest and highest bit, so each covered byte is tested twice.
      for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}}) {
        // The word at offset 4 names the layout version: a change there is refused as unknown.
        const int expected = at >= 4 && at < 8 ? media::kErrTrackVersion : engine::kErrInvalidFile;
        ASSERT_EQ(OpenChanged(file, at, mask, path), expected) << range.what << " byte " << at << " mask " << int(mask);
        ++checked;
      }
    }
  }
  // checked counts byte-and-mask pairs, so more than 3000 means more than 1500 covered bytes. A
  // walk that found too few ranges would pass the loop trivially and fail here instead.
  EXPECT_GT(checked, 3000u);
  for (const Range& range : UncoveredRanges(file)) {
    // A stride of 37 samples every uncovered range without opening the file once per byte.
    for (size_t at = range.begin; at < range.end; at += 37)
      ASSERT_EQ(OpenChanged(file, at, 0x01, path), engine::kEngineOk) << range.what << " byte " << at;
  }
}

// Texts in a first-layout file are not covered, so a changed title still opens and reads back
// changed.
TEST(TrackByteChanges, FirstLayoutTextsAreNotChecked) {
  tracktest::Folder folder("bytes1");
  const std::string source = folder.File("plain.qv1");
  ASSERT_EQ(tracktest::Trackgen("--layout 1 --text 5=Title --song " + tracktest::Data("aac/sine_mono_8000.aac"), source), 0);
  std::vector<uint8_t> file = testsupport::ReadFileBytes(source);
  // The title's bytes follow the header and the text chunk's four-byte head.
  const std::string path = folder.File("changed.qv1");
  // Byte 20 is the title's first character. XOR 0x20 flips ASCII case, so "Title" becomes "title".
  ASSERT_EQ(OpenChanged(file, 16 + 4, 0x20, path), engine::kEngineOk);
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  char title[8];
  reader.GetTextItem(5, title, sizeof title);
  EXPECT_STREQ(title, "title");
}

}  // namespace

// Sealtone mark blocks: layout checks, the signature over the block, entries and their digests,
// and the record that verified marks are loaded into.
#include <gtest/gtest.h>

#include "foundation/file_io.h"
#include "media/sealtone_mark.h"
#include "media/sealtone_record.h"
#include "tests/sealtone/sealtone_fixtures.h"
#include "support/scoped_locale.h"

namespace {

using media::CSealtoneMark;
using sealtonetest::Mark;

// The XOR with i >> 7 keeps values from repeating every 256 bytes, so ranges at different offsets
// hash differently.
std::vector<uint8_t> Audio(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i ^ (i >> 7));
  return b;
}

TEST(SealtoneMark, RefusesMalformedHeads) {
  std::vector<uint8_t> block = Mark("text=1=Title;trailer=3");
  CSealtoneMark mark;
  ASSERT_TRUE(mark.Parse(block.data(), block.size()));
  // Bytes 24 onward hold the entries. A block of 23 bytes, or no data at all, is refused.
  EXPECT_FALSE(mark.Parse(block.data(), 23));
  EXPECT_FALSE(mark.Parse(nullptr, 0));
  // Single-byte head changes: the magic at byte 3, byte 5, the low byte of the 32-bit entry count
  // at bytes 12 to 15 set to 0, and the chain length.
  struct Change {
    const char* name;
    size_t at;
    uint8_t value;
  } const changes[] = {{"magic", 3, '?'}, {"word at 4", 5, 1}, {"entry count 0", 15, 0}, {"chain length 0 (high)", 20, 0}};
  for (const Change& c : changes) {
    std::vector<uint8_t> changed = block;
    changed[c.at] = c.value;
    // The chain case also clears byte 21, so both bytes 20 and 21 read 0.
    if (std::string(c.name).find("chain") != std::string::npos) changed[21] = 0;
    EXPECT_FALSE(mark.Parse(changed.data(), changed.size())) << c.name;
    // For changes at offset 12 or later, a failed Parse must leave no entries, even though this
    // object parsed the block successfully earlier.
    if (c.at >= 12) {
      EXPECT_EQ(mark.GetEntryCount(), 0) << c.name;
    }
  }
}

TEST(SealtoneMark, EveryByteBeforeTheTrailerIsCoveredAndTrailerBytesAreNot) {
  const uint32_t trailer = 5;
  const std::vector<uint8_t> block = Mark("text=1=T;trailer=5");
  CSealtoneMark mark;
  for (size_t at = 0; at < block.size(); ++at) {
    std::vector<uint8_t> changed = block;
    changed[at] ^= 0x10;
    const bool inTrailer = at >= block.size() - trailer;
    // Parse still succeeds only when the flipped byte lies in the last 5 bytes, the trailer. A
    // flip anywhere else breaks the signature or the layout.
    EXPECT_EQ(mark.Parse(changed.data(), changed.size()), inTrailer) << "byte " << at << " of " << block.size();
  }
}

TEST(SealtoneMark, LengthsPastTheBlockAreRefused) {
  const std::vector<uint8_t> block = Mark("text=1=Title");
  CSealtoneMark mark;
  // Cuts step by 7 bytes and always keep at least the 24 bytes before the first entry.
  for (size_t cut = 1; cut + 24 <= block.size(); cut += 7)
    EXPECT_FALSE(mark.Parse(block.data(), block.size() - cut)) << "cut " << cut;
  std::vector<uint8_t> manyEntries = block;
  manyEntries[12] = 0xFF;  // 4 billion entries in a block of a few hundred bytes
  EXPECT_FALSE(mark.Parse(manyEntries.data(), manyEntries.size()));
  std::vector<uint8_t> longBody = block;
  longBody[24 + 12] = 0x7F;  // the text entry's body length
  EXPECT_FALSE(mark.Parse(longBody.data(), longBody.size()));
}

TEST(SealtoneMark, AnswersAboutItsEntries) {
  const std::vector<uint8_t> audio = Audio(5000);
  const std::vector<trackgen::SealtoneAudio> songs = {{audio.data(), audio.size(), 6, 128}};
  // A text entry whose body word at entry offset 24 has bit 0 set.
  const std::vector<uint8_t> block =
      Mark("audio=0,pattern=10/100/50/0/0;audio=0,other,rate=160,codec=7;text=4=ABCD\x01\x01\x01\x01", songs);
  CSealtoneMark mark;
  ASSERT_TRUE(mark.Parse(block.data(), block.size()));
  // Entry 0 carries the pattern, entry 1 is the 'other' audio entry and entry 2 is the text. Index
  // 3 is past the end.
  ASSERT_EQ(mark.GetEntryCount(), 3);
  EXPECT_TRUE(mark.IsEntryActive(0));
  EXPECT_TRUE(mark.IsEntryPreferred(0));
  EXPECT_TRUE(mark.IsEntryActive(1));
  EXPECT_FALSE(mark.IsEntryPreferred(1));
  // Entry 2 is neither active nor preferred, even though its body has the bit set.
  EXPECT_FALSE(mark.IsEntryActive(2));
  EXPECT_FALSE(mark.IsEntryPreferred(2));
  EXPECT_FALSE(mark.IsEntryActive(3));
  // GetEntryCodes fills up to four codes, skipping any null output pointer. An index past the end
  // returns false.
  uint16_t codes[4] = {};
  ASSERT_TRUE(mark.GetEntryCodes(1, &codes[0], &codes[1], &codes[2], &codes[3]));
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[1], 7);
  ASSERT_TRUE(mark.GetEntryCodes(2, &codes[0], &codes[1], &codes[2], nullptr));
  EXPECT_EQ(codes[0], 2);
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(codes[2], 4);
  EXPECT_FALSE(mark.GetEntryCodes(3, nullptr, nullptr, nullptr, nullptr));
  size_t length = 0;
  // Entry 1's info block is 32 bytes long, and its byte 7 holds the rate 160. The text entry has
  // no info block and answers null.
  const uint8_t* info = mark.GetEntryInfo(1, &length);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(info[7], 160);
  EXPECT_EQ(mark.GetEntryInfo(2, &length), nullptr);
  // A text entry's data is its body, including the four 0x01 bytes.
  const uint8_t* body = mark.GetEntryData(2, &length);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), length), "ABCD\x01\x01\x01\x01");
  EXPECT_EQ(mark.GetEntryData(3, &length), nullptr);
  media::SealtonePattern pattern;
  // The pattern 10/100/50/0/0 reads back with start 10 and skip 50.
  ASSERT_TRUE(mark.GetEntryPattern(0, &pattern));
  EXPECT_EQ(pattern.start, 10u);
  EXPECT_EQ(pattern.skip, 50u);
  // CopyCertChain hands back the mark's chain, here the two-certificate test chain.
  EXPECT_EQ(mark.CopyCertChain()->GetCertCount(), 2);
}

class SealtoneMarkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = (std::filesystem::temp_directory_path() / ("tavoro_sealtone_mark_" + std::to_string(getpid()))).string();
  }
  void TearDown() override { std::remove(m_path.c_str()); }
  // Rewrites the file, seeks past the lead and verifies the entry's digest over length bytes from
  // there.
  bool VerifyAfter(const CSealtoneMark& mark, int entry, std::vector<uint8_t> bytes, size_t lead, size_t length) {
    std::ofstream(m_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    foundation::CFileIO file;
    EXPECT_EQ(file.Open(m_path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    file.Seek(static_cast<int64_t>(lead), SEEK_SET);
    return mark.VerifyEntryDigest(entry, file, length);
  }
  std::string m_path;
};

TEST_F(SealtoneMarkFile, DigestsCoverTheIncludedBytesOnly) {
  const std::vector<uint8_t> audio = Audio(3100);
  const std::vector<uint8_t> block =
      Mark("audio=0,pattern=100/1000/500/0/0;text=1=x", {{audio.data(), audio.size(), 6, 128}});
  CSealtoneMark mark;
  ASSERT_TRUE(mark.Parse(block.data(), block.size()));
  std::vector<uint8_t> file(17, 0);
  file.insert(file.end(), audio.begin(), audio.end());
  // The audio sits after 17 zero bytes. Starting one byte early, at 16, shifts every covered range
  // and must fail.
  EXPECT_TRUE(VerifyAfter(mark, 0, file, 17, audio.size()));
  EXPECT_FALSE(VerifyAfter(mark, 1, file, 17, audio.size()));  // a text entry has no digest
  EXPECT_FALSE(VerifyAfter(mark, 0, file, 16, audio.size()));  // another range
  // With 100/1000/500 over 3100 bytes, the covered ranges are 100..1099 and 1600..2599. Flips at
  // 0, 99, 1100, 1599, 2600 and 3099 therefore still verify, while flips at the ends of the
  // covered ranges do not.
  struct Flip {
    size_t at;
    bool verifies;
  } const flips[] = {{0, true}, {99, true}, {100, false}, {1099, false}, {1100, true}, {1599, true},
                     {1600, false}, {2599, false}, {2600, true}, {3099, true}};
  for (const Flip& f : flips) {
    std::vector<uint8_t> changed = file;
    changed[17 + f.at] ^= 0x80;
    EXPECT_EQ(VerifyAfter(mark, 0, changed, 17, audio.size()), f.verifies) << "audio byte " << f.at;
  }
}

TEST(SealtoneRecord, LoadsTextsFlagsAndItems) {
  testsupport::ScopedLocale locale("en_US");  // Windows-1252
  const std::vector<uint8_t> audio = Audio(100);
  const std::vector<uint8_t> first = Mark("audio=0;text=1=First title;text=6=http://label.example/", {{audio.data(), 100, 6, 128}});
  using namespace std::string_literals;  // the album text holds a zero byte
  // The second mark has a UTF-8 title, a code-page artist given as ansi, an unknown text 9 and an
  // album holding a zero byte.
  const std::vector<uint8_t> second = Mark("text=1=Caf\xC3\xA9;ansi=4=Caf\xE9;text=9=ignored;text=2=Album\x00tail"s);
  CSealtoneMark a, b;
  ASSERT_TRUE(a.Parse(first.data(), first.size()));
  ASSERT_TRUE(b.Parse(second.data(), second.size()));

  media::CSealtoneRecord record;
  // Load answers 1 and appends one certificate item. Passing false loads the audio as not
  // validated; passing true, as the second item shows, validates it.
  EXPECT_EQ(record.Load(a, false), 1);
  ASSERT_EQ(record.GetCertCount(), 1);
  const media::CSealtoneCertItem* item = record.GetCert(0);
  EXPECT_TRUE(item->IsValidated(media::kSealtoneTitle));
  EXPECT_TRUE(item->IsValidated(media::kSealtoneArtistSite));
  EXPECT_FALSE(item->IsValidated(media::kSealtoneAudioData));  // loaded as not validated
  // Fields the first mark does not carry are neither validated nor given text.
  for (int field : {media::kSealtoneArtist, media::kSealtoneAlbum, media::kSealtoneCopyright, media::kSealtoneRecordLabel}) {
    EXPECT_FALSE(item->IsValidated(field)) << field;
    EXPECT_EQ(record.GetText(field), nullptr) << field;
  }
  EXPECT_STREQ(record.GetText(media::kSealtoneTitle), "First title");
  EXPECT_STREQ(record.GetText(media::kSealtoneArtistSite), "http://label.example/");
  EXPECT_EQ(item->GetChain().GetCertCount(), 2);

  // The record keeps what it had: the second mark's texts replace title, artist and album. The
  // first mark's artist site stays, though the later item does not validate it.
  EXPECT_EQ(record.Load(b, true), 1);
  ASSERT_EQ(record.GetCertCount(), 2);
  EXPECT_EQ(record.GetCert(2), nullptr);
  EXPECT_STREQ(record.GetText(media::kSealtoneTitle), "Caf\xE9");  // UTF-8 to code page 1252
  EXPECT_STREQ(record.GetText(media::kSealtoneArtist), "Caf\xE9");  // taken as it is
  // The album text ends at its zero byte.
  EXPECT_STREQ(record.GetText(media::kSealtoneAlbum), "Album");
  EXPECT_STREQ(record.GetText(media::kSealtoneArtistSite), "http://label.example/");  // kept
  const media::CSealtoneCertItem* later = record.GetCert(1);
  EXPECT_TRUE(later->IsValidated(media::kSealtoneAudioData));
  EXPECT_TRUE(later->IsValidated(media::kSealtoneArtist));
  EXPECT_FALSE(later->IsValidated(media::kSealtoneArtistSite));
}

TEST(SealtoneRecord, CodesAndLabels) {
  const std::pair<int, int> codes[] = {{1, 1}, {2, 2}, {4, 4}, {6, 6}, {7, 7}, {0, 8}, {8, 8}, {9, 8}, {-1, 8}, {65535, 8}};
  // Codes 1, 2, 4, 6 and 7 map to themselves. Every other code tried, 0, 8, 9, -1 and 65535, maps
  // to 8.
  for (auto [code, stream] : codes) EXPECT_EQ(media::SealtoneCodeToStreamCode(code), stream) << code;
  // Flags 0 and 6 have labels; 7 has none and gives null.
  EXPECT_STREQ(media::SealtoneFlagLabel(0), "Song Title");
  EXPECT_STREQ(media::SealtoneFlagLabel(6), "Audio Data");
  EXPECT_EQ(media::SealtoneFlagLabel(7), nullptr);
}

}  // namespace

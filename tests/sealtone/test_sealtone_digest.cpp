// The digest of an audio range under include/skip patterns, against SHA-1 of the byte ranges each
// pattern is meant to cover, over a file and over a buffer.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "foundation/file_io.h"
#include "media/sealtone_digest.h"

namespace {

using Range = std::pair<size_t, size_t>;  // first and last byte, inclusive

// i * 131 repeats every 256 bytes, and adding i >> 8 shifts each 256-byte block by one more, so
// bytes 256 apart always differ.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
  return b;
}

// Builds the reference digest: SHA-1 of the inclusive ranges joined in order. An empty list gives
// the SHA-1 of no bytes.
std::vector<uint8_t> Sha1OfRanges(const std::vector<uint8_t>& data, const std::vector<Range>& ranges) {
  std::vector<uint8_t> joined;
  for (auto [first, last] : ranges) joined.insert(joined.end(), data.begin() + first, data.begin() + last + 1);
  std::vector<uint8_t> digest(SHA_DIGEST_LENGTH);
  SHA1(joined.data(), joined.size(), digest.data());
  return digest;
}

// The covered ranges of kCases show the pattern's five numbers: start, bytes included, bytes
// skipped, include/skip pairs per group, and the gap after each group.
struct PatternCase {
  const char* name;
  media::SealtonePattern pattern;
  size_t length;
  std::vector<Range> covered;
};

// In the gap case a group is two pairs of 10 included and 5 skipped bytes, 30 in all, followed by
// a 100-byte gap. Groups therefore start at 0, 130, 260 and 390, and the last one is cut at byte
// 399. With empty pairs and a gap of 10, the position moves through 0, 10, 20 and 30 and stops at
// 35 having covered nothing.
const PatternCase kCases[] = {
    {"include and skip without repeat", {100, 1000, 500, 0, 0}, 3100, {{100, 1099}, {1600, 2599}}},
    {"groups with a gap", {0, 10, 5, 2, 100}, 400,
     {{0, 9}, {15, 24}, {130, 139}, {145, 154}, {260, 269}, {275, 284}, {390, 399}}},
    {"whole range", {0, 0, 0, 0, 0}, 777, {{0, 776}}},
    {"whole range after a start", {7, 0, 0, 0, 0}, 777, {{7, 776}}},
    {"last piece cut by the range end", {0, 300, 100, 0, 0}, 650, {{0, 299}, {400, 649}}},
    {"pieces larger than one read", {0, 20000, 1, 0, 0}, 30000, {{0, 19999}, {20001, 29999}}},
    {"empty include pairs, gap only", {0, 0, 0, 5, 10}, 35, {}},
    {"include 0 with skips", {0, 0, 4, 3, 0}, 20, {}},
};

// Each test process gets its own temporary file, named by process id and deleted after every test.
class SealtoneDigestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = (std::filesystem::temp_directory_path() / ("tavoro_sealtone_digest_" + std::to_string(getpid()))).string();
  }
  void TearDown() override { std::remove(m_path.c_str()); }
  // Digest over a file whose first `lead` bytes precede the range.
  bool OverFile(const media::SealtonePattern& pattern, const std::vector<uint8_t>& data, size_t lead,
                std::vector<uint8_t>& digest) {
    std::ofstream(m_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    foundation::CFileIO file;
    EXPECT_EQ(file.Open(m_path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    // RunOverFile reads from the current position. Seeking past the lead bytes and passing
    // data.size() - lead makes it see exactly the range.
    EXPECT_EQ(file.Seek(static_cast<int64_t>(lead), SEEK_SET), foundation::CFileIO::kOk);
    media::CSealtoneDigest d(pattern);
    const bool ok = d.RunOverFile(file, data.size() - lead);
    // The 20 result bytes are copied even when the run fails.
    digest.assign(d.GetResult(), d.GetResult() + 20);
    return ok;
  }
  std::string m_path;
};

TEST_F(SealtoneDigestFile, CoversTheRangesOfEachPattern) {
  for (const PatternCase& c : kCases) {
    const std::vector<uint8_t> data = Bytes(c.length);
    const std::vector<uint8_t> expected = Sha1OfRanges(data, c.covered);
    media::CSealtoneDigest d(c.pattern);
    // Each pattern runs twice, over the buffer and then over the file, and both runs must match
    // the same reference digest.
    ASSERT_TRUE(d.RunOverBuffer(data.data(), data.size())) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(d.GetResult(), d.GetResult() + 20), expected) << c.name;

    // The same range behind 33 bytes of something else in a file.
    std::vector<uint8_t> file(33, 0xEE);
    file.insert(file.end(), data.begin(), data.end());
    std::vector<uint8_t> digest;
    ASSERT_TRUE(OverFile(c.pattern, file, 33, digest)) << c.name;
    EXPECT_EQ(digest, expected) << c.name;
  }
}

// Zero include, skip and gap never move the position, whatever the repeat count. A start of 401
// lies past a 400-byte range. Both the buffer run and the file run must return false for each
// case.
TEST_F(SealtoneDigestFile, PatternsThatCannotBeReadFail) {
  const std::vector<uint8_t> data = Bytes(400);
  struct Bad {
    const char* name;
    media::SealtonePattern pattern;
  } const bad[] = {
      {"never advances", {0, 0, 0, 3, 0}},
      {"never advances, huge repeat", {0, 0, 0, 0xFFFFFFFF, 0}},
      {"start past the range", {401, 0, 0, 0, 0}},
  };
  for (const Bad& b : bad) {
    media::CSealtoneDigest d(b.pattern);
    EXPECT_FALSE(d.RunOverBuffer(data.data(), data.size())) << b.name;
    std::vector<uint8_t> digest;
    EXPECT_FALSE(OverFile(b.pattern, data, 0, digest)) << b.name;
  }
}

TEST_F(SealtoneDigestFile, AHugeRepeatWithEmptyPairsEndsAtTheGaps) {
  const std::vector<uint8_t> data = Bytes(1 << 16);
  // Unlike the failing huge-repeat case, the gap of 1 moves the position one byte per group. The
  // run therefore ends with no bytes included and yields the SHA-1 of nothing.
  media::CSealtoneDigest d({0, 0, 0, 0xFFFFFFFF, 1});
  ASSERT_TRUE(d.RunOverBuffer(data.data(), data.size()));
  EXPECT_EQ(std::vector<uint8_t>(d.GetResult(), d.GetResult() + 20), Sha1OfRanges(data, {}));
}

TEST_F(SealtoneDigestFile, ARangeLongerThanTheFileFails) {
  std::vector<uint8_t> data = Bytes(100);
  std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 100);
  foundation::CFileIO file;
  ASSERT_EQ(file.Open(m_path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
  media::CSealtoneDigest whole({0, 0, 0, 0, 0});
  // The file holds only 100 bytes, so a whole range of 101, or pieces spread over 200, runs out
  // and must fail.
  EXPECT_FALSE(whole.RunOverFile(file, 101));
  // Rewinds so the second run starts at byte 0, however far the first one read.
  file.Seek(0, SEEK_SET);
  media::CSealtoneDigest pieces({0, 60, 10, 0, 0});
  EXPECT_FALSE(pieces.RunOverFile(file, 200));
}

}  // namespace

#include "foundation/file_io.h"

#include <limits>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using foundation::CFileIO;
namespace fs = std::filesystem;

namespace {

class FileIO : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("tavoro_file_io_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

  void WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }

  std::string ReadText(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_dir;
};

TEST_F(FileIO, EveryOperationOnAClosedFileAnswersNotOpen) {
  CFileIO file;
  char byte = 0;
  size_t count = 99;
  EXPECT_EQ(file.Close(), CFileIO::kNotOpen);
  EXPECT_EQ(file.Seek(0, SEEK_SET), CFileIO::kNotOpen);
  EXPECT_EQ(file.Tell(), CFileIO::kNotOpen);
  EXPECT_EQ(file.Read(&byte, 1, &count), CFileIO::kNotOpen);
  EXPECT_EQ(file.Write(&byte, 1, &count), CFileIO::kNotOpen);
  EXPECT_EQ(file.Flush(), CFileIO::kNotOpen);
}

// What each mode index does to an existing file "old" and whether it may read and write.
TEST_F(FileIO, ModeIndexes) {
  struct Case {
    int mode;
    const char* modeString;
    bool createsMissing;
    bool keepsContent;
    bool canRead;
    bool canWrite;
  };
  const Case cases[] = {
      {0, "rb", false, true, true, false},   {1, "wb", true, false, false, true},
      {2, "r+b", false, true, true, true},   {3, "w+b", true, false, true, true},
      {4, "w+b", true, false, true, true},   {5, "r+b", false, true, true, true},
      {-1, "r+b", false, true, true, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mode);
    EXPECT_STREQ(CFileIO::ModeString(test.mode), test.modeString);

    CFileIO file;
    fs::remove(PathOf("missing"));
    int missing = file.Open(PathOf("missing"), test.mode);
    EXPECT_EQ(missing, test.createsMissing ? CFileIO::kOk : CFileIO::kNotOpen);
    file.Close();

    WriteText("old", "content");
    ASSERT_EQ(file.Open(PathOf("old"), test.mode), CFileIO::kOk);
    char buffer[7] = {};
    size_t count = 0;
    int read = file.Read(buffer, sizeof buffer, &count);
    EXPECT_EQ(count == sizeof buffer, test.canRead && test.keepsContent);
    if (test.keepsContent && test.canRead) {
      EXPECT_EQ(read, CFileIO::kOk);
    }
    if (!test.canRead) {
      EXPECT_EQ(read, CFileIO::kReadFailed);
    }
    ASSERT_EQ(file.Seek(0, SEEK_SET), CFileIO::kOk);
    int written = file.Write("X", 1, &count);
    ASSERT_EQ(file.Close(), CFileIO::kOk);
    if (test.canWrite) {
      EXPECT_EQ(written, CFileIO::kOk);
      EXPECT_EQ(ReadText("old"), test.keepsContent ? "Xontent" : "X");
    } else {
      EXPECT_EQ(written, CFileIO::kWriteFailed);
      EXPECT_EQ(ReadText("old"), "content");
    }
  }
}

TEST_F(FileIO, ReadPastTheEndGivesEndOfFileAndTheCount) {
  WriteText("five", "12345");
  CFileIO file;
  ASSERT_EQ(file.Open(PathOf("five"), CFileIO::kModeRead), CFileIO::kOk);
  char buffer[8];
  size_t count = 0;
  EXPECT_EQ(file.Read(buffer, 3, &count), CFileIO::kOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(file.Tell(), 3);
  EXPECT_EQ(file.Read(buffer, 8, &count), CFileIO::kEndOfFile);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(file.Read(buffer, 1, nullptr), CFileIO::kEndOfFile);
  EXPECT_EQ(file.Seek(-2, SEEK_END), CFileIO::kOk);
  EXPECT_EQ(file.Read(buffer, 2, nullptr), CFileIO::kOk);
  EXPECT_EQ(std::string(buffer, 2), "45");
}

// Bytes that differ from place to place, so that a read from the wrong offset shows.
std::string NoiseBytes(size_t n) {
  std::string bytes(n, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// The opening reads a file read by offset is given: a whole block, a page (a WAV header), a byte.
constexpr size_t kOpeningReads[] = {CFileIO::kBlockSize, 4096, 1};

// A reader that jumps about, as header probes do, checked against the file's bytes held in
// memory: every read gives the bytes, count, result and position that a plain model gives,
// across the edges of the block a read by offset keeps and past the end, whatever the open read.
TEST_F(FileIO, ReadsThatJumpAboutGiveTheFilesBytesAcrossBlocksAndPastTheEnd) {
  constexpr int64_t kBlock = static_cast<int64_t>(CFileIO::kBlockSize);
  const std::string bytes = NoiseBytes(static_cast<size_t>(3 * kBlock + 1234));
  WriteText("big", bytes);
  const int64_t size = static_cast<int64_t>(bytes.size());
  const struct Step {
    int origin;
    int64_t offset;
    size_t n;
  } steps[] = {
      {SEEK_SET, 0, 10},                     // inside the first block
      {SEEK_END, -128, 128},                 // the tail, as a tag reader takes it
      {SEEK_SET, kBlock - 3, 7},             // across the first block's edge
      {SEEK_CUR, 0, 5},                      // on from there
      {SEEK_SET, 10, static_cast<size_t>(kBlock)},          // a whole block at once
      {SEEK_SET, 2 * kBlock - 1, static_cast<size_t>(kBlock) + 2},  // large, across two edges
      {SEEK_SET, size - 5, 10},              // runs into the end
      {SEEK_CUR, 0, 1},                      // at the end
      {SEEK_SET, size + 100, 4},             // past the end
      {SEEK_SET, 1, 3},                      // back to the head
      {SEEK_END, -static_cast<int64_t>(kBlock) - 1, 2 * static_cast<size_t>(kBlock)},  // large into the end
  };
  for (const size_t opening : kOpeningReads) {
  SCOPED_TRACE(opening);
  CFileIO file;
  file.SetOpeningReadSize(opening);
  ASSERT_EQ(file.Open(PathOf("big"), CFileIO::kModeRead), CFileIO::kOk);
  int64_t position = 0;
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    ASSERT_EQ(file.Seek(step.offset, step.origin), CFileIO::kOk);
    position = (step.origin == SEEK_SET ? 0 : step.origin == SEEK_CUR ? position : size) + step.offset;
    EXPECT_EQ(file.Tell(), position);
    std::string got(step.n, '?');
    size_t count = 0;
    const int result = file.Read(got.data(), step.n, &count);
    const size_t available = position < size ? static_cast<size_t>(size - position) : 0;
    const size_t expected = std::min(step.n, available);
    EXPECT_EQ(result, expected == step.n ? CFileIO::kOk : CFileIO::kEndOfFile);
    ASSERT_EQ(count, expected);
    EXPECT_TRUE(got.compare(0, count, bytes, static_cast<size_t>(std::min(position, size)), count) == 0);
    position += static_cast<int64_t>(count);
    EXPECT_EQ(file.Tell(), position);
  }
  // A file opened for reading takes no write.
  EXPECT_EQ(file.Write("x", 1, nullptr), CFileIO::kWriteFailed);
  EXPECT_EQ(file.Close(), CFileIO::kOk);
  EXPECT_FALSE(file.IsOpen());
  }
}

// Read on from the start in pieces, as playback reads a file whose header it has: the open costs
// only what it was asked to read, the first read past that costs a whole block (playback's reads
// stay as large as without a short opening read), and each byte of the file is had once.
TEST_F(FileIO, ReadingOnPastTheOpeningReadTakesWholeBlocksAndEachByteOnce) {
  const std::string bytes = NoiseBytes(3 * CFileIO::kBlockSize + 1234);
  WriteText("big", bytes);
  constexpr size_t kPiece = 8192;
  for (const size_t opening : kOpeningReads) {
    SCOPED_TRACE(opening);
    CFileIO file;
    file.SetOpeningReadSize(opening);
    ASSERT_EQ(file.Open(PathOf("big"), CFileIO::kModeRead), CFileIO::kOk);
    EXPECT_EQ(file.BytesFetched(), opening);
    std::string got;
    std::string piece(CFileIO::kBlockSize, '?');
    size_t count = 0;
    ASSERT_EQ(file.Read(piece.data(), opening, &count), CFileIO::kOk);
    got.append(piece, 0, count);
    EXPECT_EQ(file.BytesFetched(), opening);
    int result = file.Read(piece.data(), 1, &count);
    got.append(piece, 0, count);
    EXPECT_EQ(file.BytesFetched(), opening + CFileIO::kBlockSize);
    while (result == CFileIO::kOk) {
      result = file.Read(piece.data(), kPiece, &count);
      got.append(piece, 0, count);
    }
    EXPECT_EQ(result, CFileIO::kEndOfFile);
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(file.BytesFetched(), bytes.size());
  }
}

TEST_F(FileIO, AnEmptyFileEndsAtOnce) {
  WriteText("empty", "");
  CFileIO file;
  ASSERT_EQ(file.Open(PathOf("empty"), CFileIO::kModeRead), CFileIO::kOk);
  EXPECT_EQ(file.Seek(0, SEEK_END), CFileIO::kOk);
  EXPECT_EQ(file.Tell(), 0);
  char byte = 0;
  size_t count = 9;
  EXPECT_EQ(file.Read(&byte, 1, &count), CFileIO::kEndOfFile);
  EXPECT_EQ(count, 0u);
}

TEST_F(FileIO, ReadingADirectoryFailsWithTheErrorIndicator) {
  CFileIO file;
  ASSERT_EQ(file.Open(m_dir.string(), CFileIO::kModeRead), CFileIO::kOk);
  char byte;
  size_t count = 7;
  EXPECT_EQ(file.Read(&byte, 1, &count), CFileIO::kReadFailed);
  EXPECT_EQ(count, 0u);
}

TEST_F(FileIO, AFailedSeekIsReported) {
  WriteText("five", "12345");
  CFileIO file;
  ASSERT_EQ(file.Open(PathOf("five"), CFileIO::kModeRead), CFileIO::kOk);
  EXPECT_EQ(file.Seek(-1, SEEK_SET), CFileIO::kSeekFailed);
  EXPECT_EQ(file.Tell(), 0);
  // Offsets taken from a file's own fields: the most negative, and one past what a position holds.
  ASSERT_EQ(file.Seek(2, SEEK_SET), CFileIO::kOk);
  EXPECT_EQ(file.Seek(std::numeric_limits<int64_t>::min(), SEEK_CUR), CFileIO::kSeekFailed);
  EXPECT_EQ(file.Seek(std::numeric_limits<int64_t>::max(), SEEK_END), CFileIO::kSeekFailed);
  EXPECT_EQ(file.Tell(), 2);
}

TEST_F(FileIO, TellAndSeekFailOnAPipe) {
  std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A fifo is no partial file to go on writing: it is refused, without waiting for a peer.
  CFileIO file;
  EXPECT_EQ(file.Open(fifo, CFileIO::kModeUpdate), CFileIO::kNotOpen);
  // Read, with a peer holding the other end so that the open does not wait.
  const int peer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(file.Open(fifo, CFileIO::kModeRead), CFileIO::kOk);
  EXPECT_EQ(file.Tell(), CFileIO::kTellFailed);
  EXPECT_EQ(file.Seek(0, SEEK_SET), CFileIO::kSeekFailed);
  file.Close();
  close(peer);
}

TEST_F(FileIO, AFullDeviceFailsTheWriteOrTheFlush) {
  CFileIO file;
  ASSERT_EQ(file.Open("/dev/full", CFileIO::kModeCreate), CFileIO::kOk);
  EXPECT_EQ(file.Write("x", 1, nullptr), CFileIO::kOk);  // still in the stream's buffer
  EXPECT_EQ(file.Flush(), CFileIO::kFlushFailed);

  ASSERT_EQ(file.Open("/dev/full", CFileIO::kModeCreate), CFileIO::kOk);
  std::vector<char> large(1 << 20, 'x');
  size_t count = 99;
  EXPECT_EQ(file.Write(large.data(), large.size(), &count), CFileIO::kWriteFailed);
  EXPECT_LT(count, large.size());
}

// A stream with its own large buffer: pieces of every size, a rewrite of the head (which
// flushes what is held) and reopening (which frees the buffer only after the stream).
TEST_F(FileIO, AGivenBufferKeepsEveryWriteInPlace) {
  CFileIO file;
  EXPECT_EQ(file.SetBufferSize(4096), CFileIO::kNotOpen);
  std::string expected;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(file.Open(PathOf("out"), CFileIO::kModeCreate), CFileIO::kOk);
    ASSERT_EQ(file.SetBufferSize(64 * 1024), CFileIO::kOk);
    expected.assign(8, '-');
    ASSERT_EQ(file.Write(expected.data(), expected.size(), nullptr), CFileIO::kOk);
    for (size_t size : {1u, 4095u, 4096u, 4097u, 9216u, 65535u, 65536u, 65537u, 200000u, 3u}) {
      std::string piece(size, static_cast<char>('a' + expected.size() % 26));
      size_t count = 0;
      ASSERT_EQ(file.Write(piece.data(), piece.size(), &count), CFileIO::kOk);
      EXPECT_EQ(count, size);
      expected += piece;
    }
    ASSERT_EQ(file.Seek(0, SEEK_SET), CFileIO::kOk);
    ASSERT_EQ(file.Write("HEAD", 4, nullptr), CFileIO::kOk);
    expected.replace(0, 4, "HEAD");
  }
  ASSERT_EQ(file.Close(), CFileIO::kOk);
  EXPECT_TRUE(ReadText("out") == expected);
}

TEST_F(FileIO, OpeningAgainClosesTheFirstStream) {
  WriteText("a", "A");
  WriteText("b", "B");
  CFileIO file;
  ASSERT_EQ(file.Open(PathOf("a"), CFileIO::kModeRead), CFileIO::kOk);
  ASSERT_EQ(file.Open(PathOf("b"), CFileIO::kModeRead), CFileIO::kOk);
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1, nullptr), CFileIO::kOk);
  EXPECT_EQ(byte, 'B');
  EXPECT_EQ(file.Close(), CFileIO::kOk);
  EXPECT_EQ(file.Close(), CFileIO::kNotOpen);
}

}  // namespace

// A tag probe as the catalogue makes it on a large file: the head, the tail tag and the last
// audio frames in front of it, the head again, the tail again and the head once more. The head is
// had from the system once, and the tail once, in its last pages, whatever the file's size
// beyond them.
TEST_F(FileIO, AProbeOfHeadAndTailReadsEachOnceFromTheSystem) {
  const std::string bytes = NoiseBytes(40 * CFileIO::kBlockSize + 3000);
  WriteText("big", bytes);
  CFileIO file;
  ASSERT_EQ(file.Open(PathOf("big"), CFileIO::kModeRead), CFileIO::kOk);
  const size_t tailStart = (bytes.size() - CFileIO::kTailBytes) / CFileIO::kPageSize * CFileIO::kPageSize;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string head(600, '?'), tag(128, '?'), frames(2048, '?');
    ASSERT_EQ(file.Seek(0, SEEK_SET), CFileIO::kOk);
    ASSERT_EQ(file.Read(head.data(), head.size(), nullptr), CFileIO::kOk);
    EXPECT_EQ(head, bytes.substr(0, head.size()));
    if (round == 2) break;
    ASSERT_EQ(file.Seek(-128, SEEK_END), CFileIO::kOk);
    ASSERT_EQ(file.Read(tag.data(), tag.size(), nullptr), CFileIO::kOk);
    EXPECT_EQ(tag, bytes.substr(bytes.size() - 128));
    ASSERT_EQ(file.Seek(-128 - 2048, SEEK_END), CFileIO::kOk);
    ASSERT_EQ(file.Read(frames.data(), frames.size(), nullptr), CFileIO::kOk);
    EXPECT_EQ(frames, bytes.substr(bytes.size() - 128 - 2048, 2048));
  }
  EXPECT_EQ(file.BytesFetched(), CFileIO::kBlockSize + (bytes.size() - tailStart));
}

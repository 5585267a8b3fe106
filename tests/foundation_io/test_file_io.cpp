#include "foundation/file_io.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// CTrackFileWriter's positioned writes and reads, as a download mixes them (pieces one behind the
// other, the directory at the head between them, a resume reading back and writing on): the file
// read afterwards by another reader holds every byte where it was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/track_file_writer.h"

namespace {

namespace fs = std::filesystem;

struct Step {
  enum Kind { kWrite, kRead, kLength } kind;
  uint64_t at = 0;
  std::string bytes;  // written, or expected from the read
};

struct WriterCase {
  const char* name;
  std::vector<Step> steps;
  std::string file;
};

std::span<const uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(TrackFileWriter, EveryByteLandsWhereItWasWritten) {
  const WriterCase cases[] = {
      {"pieces one behind the other", {{Step::kWrite, 0, "abcd"}, {Step::kWrite, 4, "efgh"}, {Step::kWrite, 8, "ij"}}, "abcdefghij"},
      {"the head between pieces",
       {{Step::kWrite, 0, "HH"}, {Step::kWrite, 2, "1111"}, {Step::kWrite, 0, "DD"}, {Step::kWrite, 6, "2222"}},
       "DD11112222"},
      {"a read, then a write where it ended",
       {{Step::kWrite, 0, "abcdef"}, {Step::kRead, 2, "cd"}, {Step::kWrite, 4, "XY"}, {Step::kWrite, 6, "Z"}},
       "abcdXYZ"},
      {"a read, then a write where the last write ended",
       {{Step::kWrite, 0, "abcd"}, {Step::kRead, 0, "ab"}, {Step::kWrite, 4, "ef"}}, "abcdef"},
      {"the length, then a write at the end",
       {{Step::kWrite, 0, "abc"}, {Step::kWrite, 0, "A"}, {Step::kLength, 3, ""}, {Step::kWrite, 3, "d"}}, "Abcd"},
  };
  const fs::path path = fs::temp_directory_path() / ("track_file_writer_" + std::to_string(getpid()));
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    net::CTrackFileWriter writer;
    ASSERT_TRUE(writer.OpenFile(path.string(), foundation::CFileIO::kModeCreateUpdate));
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kWrite:
          ASSERT_TRUE(writer.WriteAt(step.at, Span(step.bytes)));
          break;
        case Step::kRead: {
          std::vector<uint8_t> got(step.bytes.size());
          ASSERT_TRUE(writer.ReadAt(step.at, got));
          EXPECT_EQ(std::string(got.begin(), got.end()), step.bytes);
          break;
        }
        case Step::kLength:
          EXPECT_EQ(writer.StreamLength(), step.at);
          break;
      }
    }
    writer.CloseFile();
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.file);
  }
  fs::remove(path);
}

}  // namespace

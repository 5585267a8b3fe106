// The measure of files whose audio runs past the start it samples, made by lame and ffmpeg:
// constant and variable bit rate, with and without a header frame, with ID3v2 and ID3v1 tags.
// Their length against mpg123's decode of every frame, and how much of each file is read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "media/mp3_file_source.h"
#include "media/mp3_stream_measure.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "tests/mp3files/mp3_file_fixtures.h"

namespace {

using mp3test::Fixture;
using mp3test::ReferenceLength;

std::map<std::string, ReferenceLength> LongReferenceLengths() { return mp3test::ReferenceLengths("long_lengths.txt"); }

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A file that counts the bytes asked of it.
class CountingFile : public foundation::CFileIO {
 public:
  int Read(void* buffer, size_t n, size_t* count) override {
    requested += n;
    return CFileIO::Read(buffer, n, count);
  }
  size_t requested = 0;
};

// The frames a decoder plays are the frames counted, named by a header frame or, for a constant
// bit rate, reckoned from the bytes: within one frame (mpg123 also plays a VBRI frame, which is
// silence, as audio).
TEST(Mp3StreamMeasure, LongFilesMeasureWithinOneFrameOfTheirDecode) {
  const auto lengths = LongReferenceLengths();
  ASSERT_EQ(lengths.size(), 7u);
  for (const auto& [name, reference] : lengths) {
    SCOPED_TRACE(name);
    media::CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(Fixture(name + ".mp3"), 0), engine::kEngineOk);
    const media::Mp3StreamMeasure& measure = source.GetStreamMeasure();
    const media::CMp3FileInfo& info = source.GetFileInfo();
    ASSERT_GT(info.audioEnd - info.firstFrameOffset, 64u * 1024) << "the audio must run past the sample";
    const auto perFrame = static_cast<int64_t>(info.firstHeader.SamplesPerFrame());
    EXPECT_TRUE(measure.counted);
    EXPECT_LE(std::llabs(static_cast<int64_t>(measure.samples) - static_cast<int64_t>(reference.samples)), perFrame)
        << "frames " << measure.frames;
    EXPECT_EQ(source.GetDuration(), static_cast<int>(reference.samples / reference.rate * 1000));
    EXPECT_EQ(measure.vbr, Has(name, "_vbr_"));
    EXPECT_EQ(measure.hasVbrHeader, Has(name, "xing") || Has(name, "vbri"));
    EXPECT_EQ(info.id3v2Bytes > 0, Has(name, "tags") || Has(name, "ffmpeg") || name == "long_vbr_lame_xing");
  }
}

// A file is measured from its start and its header frame: only a variable stream that has no
// header to count its frames is read whole.
TEST(Mp3StreamMeasure, ReadsTheStartOfTheAudioOnly) {
  for (const auto& [name, reference] : LongReferenceLengths()) {
    SCOPED_TRACE(name);
    CountingFile file;
    ASSERT_EQ(file.Open(Fixture(name + ".mp3"), foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    media::CMp3FileInfo info;
    media::CMp3FileScanner scanner(&file);
    ASSERT_TRUE(scanner.GetInfo(info));
    ASSERT_TRUE(info.found);
    file.requested = 0;
    media::Mp3StreamMeasure measure;
    ASSERT_TRUE(media::MeasureMp3Stream(file, info, &measure));
    const size_t audio = info.audioEnd - info.firstFrameOffset;
    if (name == "long_vbr_lame_noheader") {
      EXPECT_GE(file.requested, audio);
    } else {
      EXPECT_LE(file.requested, 64u * 1024 + 64) << "of " << audio;
    }
  }
}

// Two files joined end to end (`cat a.mp3 b.mp3`) keep the first one's header frame, whose counts
// name the first part only. Its byte count tells the header from the audio it stands before, and
// the frames are then counted: both parts play, and the length says so. The second part's header
// frame counts as one frame more, as a decoder plays it in the middle of a stream.
TEST(Mp3StreamMeasure, FilesJoinedEndToEndMeasureBothParts) {
  const auto lengths = LongReferenceLengths();
  testsupport::TempFolder folder;
  for (const char* name : {"long_vbr_lame_xing", "long_vbr_ffmpeg_xing", "long_vbr_vbri", "long_cbr_lame_info_tags"}) {
    SCOPED_TRACE(name);
    const ReferenceLength& reference = lengths.at(name);
    const std::vector<uint8_t> part = testsupport::ReadFileBytes(Fixture(std::string(name) + ".mp3"));
    std::vector<uint8_t> joined = part;
    joined.insert(joined.end(), part.begin(), part.end());
    const std::string path = folder.Path() + name + ".mp3";
    testsupport::WriteFileBytes(path, joined);
    media::CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(path, 0), engine::kEngineOk);
    const media::Mp3StreamMeasure& measure = source.GetStreamMeasure();
    const auto perFrame = static_cast<int64_t>(source.GetFileInfo().firstHeader.SamplesPerFrame());
    EXPECT_LE(std::llabs(static_cast<int64_t>(measure.samples) - static_cast<int64_t>(2 * reference.samples)), 2 * perFrame)
        << "frames " << measure.frames;
  }
}

}  // namespace

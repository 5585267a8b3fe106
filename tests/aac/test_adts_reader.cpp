// The tools' ADTS reader: frames become length-prefixed packets and the configuration blob;
// malformed files are refused with a message naming the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "tests/aac/aac_test_support.h"
#include "tools/common/adts_reader.h"

namespace {

// One ADTS frame header (no CRC) for a payload of `payload` bytes.
std::vector<uint8_t> Header(int profile, int rateIndex, int channels, size_t payload) {
  const size_t length = payload + 7;
  return {0xFF, 0xF1,
          static_cast<uint8_t>((profile << 6) | (rateIndex << 2) | (channels >> 2)),
          static_cast<uint8_t>(((channels & 3) << 6) | ((length >> 11) & 3)),
          static_cast<uint8_t>(length >> 3),
          static_cast<uint8_t>(((length & 7) << 5) | 0x1F), 0xFC};
}

std::vector<uint8_t> Frame(int profile, int rateIndex, int channels, std::vector<uint8_t> payload) {
  std::vector<uint8_t> f = Header(profile, rateIndex, channels, payload.size());
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

TEST(AdtsReader, FramesBecomePacketsAndTheBlobDescribesTheStream) {
  std::vector<uint8_t> file = Frame(1, 4, 2, {1, 2, 3});
  std::vector<uint8_t> second = Frame(1, 4, 2, {4});
  file.insert(file.end(), second.begin(), second.end());
  tools::AdtsStream stream;
  std::string error;
  ASSERT_TRUE(tools::ReadAdtsStream(file, stream, error)) << error;
  EXPECT_EQ(stream.frames, 2u);
  EXPECT_EQ(stream.sampleRate, 44100u);
  EXPECT_EQ(stream.channels, 2u);
  EXPECT_EQ(stream.packets, (std::vector<uint8_t>{0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 1, 4}));
  EXPECT_EQ(tools::BuildAacConfigBlob(2, 44100, true, 0),
            (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0xAC, 0x44, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(AdtsReader, RefusesMalformedFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;
  };
  std::vector<uint8_t> changing = Frame(1, 4, 2, {1});
  std::vector<uint8_t> mono = Frame(1, 4, 1, {1});
  changing.insert(changing.end(), mono.begin(), mono.end());
  std::vector<uint8_t> cut = Frame(1, 4, 2, {1, 2, 3, 4});
  cut.pop_back();
  const Case cases[] = {
      {"empty", {}, "no ADTS frame"},
      {"no sync", {0x12, 0x34, 0, 0, 0, 0, 0, 0}, "no syncword"},
      {"short header", {0xFF, 0xF1, 0x50}, "truncated header"},
      {"main profile", Frame(0, 4, 2, {1}), "not AAC Low Complexity"},
      {"reserved rate", Frame(1, 13, 2, {1}), "reserved sampling frequency index"},
      {"six channels", Frame(1, 4, 6, {1}), "unsupported channel configuration"},
      {"frame past the end", cut, "does not fit the file"},
      {"configuration changes", changing, "changes within the stream"},
  };
  for (const Case& c : cases) {
    tools::AdtsStream stream;
    std::string error;
    EXPECT_FALSE(tools::ReadAdtsStream(c.file, stream, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// A leading ID3v2 tag is passed over; a last frame the file cuts short is left out and named,
// and the frames before it are kept.
TEST(AdtsReader, SkipsALeadingTagAndKeepsTheFramesBeforeACut) {
  // An ID3v2.4 tag of 20 bytes with a footer, whose body holds an ADTS-like sync pattern.
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20};
  tag.insert(tag.end(), {0xFF, 0xF1, 0x50, 0x80});
  tag.resize(10 + 20, 0);
  tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 20});
  std::vector<uint8_t> file = tag;
  for (uint8_t n : {1, 2}) {
    std::vector<uint8_t> frame = Frame(1, 4, 2, {n, n});
    file.insert(file.end(), frame.begin(), frame.end());
  }
  struct Case {
    const char* name;
    size_t keep;  // bytes of the file that remain
    const char* cut;
  };
  const Case cases[] = {
      {"whole", file.size(), ""},
      {"cut inside the last frame's data", file.size() - 1, "frame length 9 does not fit the file"},
      {"cut inside the last frame's header", file.size() - 5, "truncated header"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(file.begin(), file.begin() + static_cast<long>(c.keep));
    tools::AdtsStream stream;
    std::string error;
    ASSERT_TRUE(tools::ReadAdtsStream(bytes, stream, error)) << c.name << ": " << error;
    const bool cut = *c.cut != 0;
    EXPECT_EQ(stream.frames, cut ? 1u : 2u) << c.name;
    EXPECT_EQ(stream.packets.size(), cut ? 6u : 12u) << c.name;
    if (cut) {
      EXPECT_NE(stream.cut.find(c.cut), std::string::npos) << c.name << ": " << stream.cut;
      EXPECT_NE(stream.cut.find("ADTS frame 1 at byte 49"), std::string::npos) << c.name << ": " << stream.cut;
    } else {
      EXPECT_TRUE(stream.cut.empty()) << stream.cut;
    }
  }
}

// Every committed fixture reads whole.
TEST(AdtsReader, ReadsTheFixtures) {
  for (const char* name : {"sine_mono_8000.aac", "sweep_stereo_44100.aac", "clicks_mono_48000.aac"}) {
    tools::AdtsStream stream = aac_test::ReadAdts(name);
    EXPECT_GT(stream.frames, 10u) << name;
  }
}

// Building the packets in the file's own memory (what mediaconv does) gives the same stream as
// building them in a new buffer, for every fixture, including one with a tag and a cut end.
TEST(AdtsReader, ReadingInPlaceGivesTheSameStream) {
  for (const char* name : {"sweep_stereo_44100.aac", "id3_cut_mono_16000.aac", "sine_mono_8000.aac",
                           "ipair_no_common_window_44100.aac", "pns_stereo_44100.aac"}) {
    const std::vector<uint8_t> file = testsupport::ReadFileBytes(aac_test::DataPath(name));
    tools::AdtsStream copied, inPlace;
    std::string copiedError, inPlaceError;
    const bool read = tools::ReadAdtsStream(std::span<const uint8_t>(file), copied, copiedError);
    ASSERT_EQ(tools::ReadAdtsStream(std::vector<uint8_t>(file), inPlace, inPlaceError), read) << name;
    EXPECT_EQ(inPlaceError, copiedError) << name;
    EXPECT_EQ(inPlace.packets, copied.packets) << name;
    EXPECT_EQ(inPlace.frames, copied.frames) << name;
    EXPECT_EQ(inPlace.cut, copied.cut) << name;
    EXPECT_EQ(inPlace.sampleRate, copied.sampleRate) << name;
  }
}

}  // namespace

// Damaged and awkward input: the decoder reports the documented status, gives silence or
// nothing for what it cannot decode, and goes on with the frames that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/mp3/mp3_frame_header.h"
#include "tests/mp3/mp3_test_support.h"

namespace {

using namespace engine::mp3;

// Byte offsets of the frames of a clean stream (which starts with a frame).
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> offsets;
  size_t pos = 0;
  while (pos + 4 <= bytes.size()) {
    CMp3FrameHeader header;
    uint32_t word = (uint32_t{bytes[pos]} << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3];
    if (!header.Parse(word)) break;
    offsets.push_back(pos);
    pos += header.frameLengthBits / 8;
  }
  return offsets;
}

using mp3_test::Fixture;

// Frames whose output is played: a frame found after skipped bits (or a false sync inside
// damaged data, which the bit-by-bit search can meet) is marked 0x41010001 and dropped.
size_t CountPlayed(const mp3_test::DecodeResult& r) {
  return static_cast<size_t>(std::count_if(r.statuses.begin(), r.statuses.end(), [](Mp3Ssc s) {
    return s == kSscOk || s == kSscNoMainData;
  }));
}

void ExpectNoErrors(const mp3_test::DecodeResult& r) {
  for (Mp3Ssc status : r.statuses) EXPECT_NE(status >> 30, 3u) << Mp3SscText(status);
}

const size_t kStereoFrameSamples = 1152 * 2;

// Once the decoder is back on the real frames its state is rebuilt within two frames, so
// the last frames come out exactly as from the undamaged stream.
void ExpectSameEnding(const mp3_test::DecodeResult& r, const std::vector<uint8_t>& clean, size_t samples) {
  mp3_test::DecodeResult good = mp3_test::DecodeAll(clean);
  ASSERT_GE(r.pcm.size(), samples);
  ASSERT_GE(good.pcm.size(), samples);
  EXPECT_TRUE(std::equal(r.pcm.end() - static_cast<long>(samples), r.pcm.end(), good.pcm.end() - static_cast<long>(samples)));
}

TEST(Mp3Damaged, StreamStartingInsideAFrameResynchronises) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  ASSERT_GT(frames.size(), 6u);
  std::vector<uint8_t> cut(clean.begin() + 100, clean.end());
  mp3_test::DecodeResult r = mp3_test::DecodeAll(cut);
  ASSERT_FALSE(r.statuses.empty());
  EXPECT_EQ(r.statuses[0], kSscCrcError);  // the first frame found after skipped bits
  ExpectNoErrors(r);
  // False frames inside the damaged part are decoded and dropped too; the search may jump
  // over a few real frames that way.
  EXPECT_GE(CountPlayed(r), frames.size() / 2);
  EXPECT_EQ(r.statuses.back(), kSscOk);
  ExpectSameEnding(r, clean, 3 * kStereoFrameSamples);
}

TEST(Mp3Damaged, GarbageBetweenFramesIsSkipped) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  std::vector<uint8_t> damaged = clean;
  std::vector<uint8_t> garbage(37);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7);
  damaged.insert(damaged.begin() + static_cast<long>(frames[4]), garbage.begin(), garbage.end());

  mp3_test::DecodeResult good = mp3_test::DecodeAll(clean);
  mp3_test::DecodeResult r = mp3_test::DecodeAll(damaged);
  ExpectNoErrors(r);
  ASSERT_EQ(r.statuses.size(), frames.size());
  for (size_t i = 0; i < r.statuses.size(); ++i) EXPECT_EQ(r.statuses[i], i == 4 ? kSscCrcError : kSscOk) << i;
  // The frame after the garbage is decoded to keep the stream state, so the output is whole.
  EXPECT_EQ(r.pcm, good.pcm);
}

// A stream that starts a few bits into its first byte puts every frame off the ring's bytes:
// header, side information and main data are read bit by bit, to the same samples.
TEST(Mp3Damaged, FramesOffByteBoundariesDecodeTheSame) {
  const std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  const std::vector<size_t> frames = FrameOffsets(clean);
  const mp3_test::DecodeResult good = mp3_test::DecodeAll(clean);
  for (unsigned shift = 1; shift < 8; ++shift) {
    SCOPED_TRACE(::testing::Message() << "shifted by " << shift << " bits");
    std::vector<uint8_t> shifted(clean.size() + 1, 0);
    for (size_t i = 0; i < clean.size(); ++i) {
      shifted[i] |= static_cast<uint8_t>(clean[i] >> shift);
      shifted[i + 1] |= static_cast<uint8_t>(clean[i] << (8 - shift));
    }
    const mp3_test::DecodeResult r = mp3_test::DecodeAll(shifted);
    ASSERT_EQ(r.statuses.size(), frames.size());
    for (size_t i = 0; i < r.statuses.size(); ++i) EXPECT_EQ(r.statuses[i], i == 0 ? kSscCrcError : kSscOk) << i;
    EXPECT_EQ(r.pcm, good.pcm);
  }
}

TEST(Mp3Damaged, BrokenHeaderLosesOnlyItsFrame) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  std::vector<uint8_t> damaged = clean;
  damaged[frames[5]] = 0x00;  // sync word gone
  mp3_test::DecodeResult r = mp3_test::DecodeAll(damaged);
  ExpectNoErrors(r);
  EXPECT_GE(CountPlayed(r), frames.size() / 2);
  EXPECT_LT(CountPlayed(r), frames.size());
  EXPECT_EQ(r.statuses.back(), kSscOk);
  ExpectSameEnding(r, clean, 3 * kStereoFrameSamples);
  EXPECT_TRUE(std::find(r.statuses.begin(), r.statuses.end(), kSscCrcError) != r.statuses.end());
}

TEST(Mp3Damaged, CutLastFrameEndsTheStream) {
  std::vector<uint8_t> clean = Fixture("m1_48k_stereo_noise.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  std::vector<uint8_t> cut(clean.begin(), clean.begin() + static_cast<long>(frames.back() + 50));
  mp3_test::DecodeResult r = mp3_test::DecodeAll(cut);
  ExpectNoErrors(r);
  EXPECT_EQ(CountPlayed(r), frames.size() - 1);
  EXPECT_EQ(r.pcm.size(), (frames.size() - 1) * kStereoFrameSamples);
}

TEST(Mp3Damaged, FrameCutShortInTheMiddleDoesNotStopDecoding) {
  std::vector<uint8_t> clean = Fixture("m1_48k_stereo_noise.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  std::vector<uint8_t> damaged = clean;
  damaged.erase(damaged.begin() + static_cast<long>(frames[5] + 200), damaged.begin() + static_cast<long>(frames[6]));
  mp3_test::DecodeResult r = mp3_test::DecodeAll(damaged);
  ExpectNoErrors(r);
  EXPECT_GE(CountPlayed(r), frames.size() - 4);
  EXPECT_EQ(r.statuses.back(), kSscOk);  // the last frames decode normally again
}

// Starting at a frame whose main data begins in an earlier frame: that frame has no main
// data and yields silence of a frame's length.
TEST(Mp3Damaged, ReservoirPointingBeforeTheStreamGivesSilence) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_vbr_square.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  size_t start = 0;
  for (size_t i = 1; i < frames.size() && !start; ++i) {
    size_t side = frames[i] + 4;  // no CRC in this fixture
    unsigned mainDataBegin = (clean[side] << 1) | (clean[side + 1] >> 7);
    if (mainDataBegin > 0) start = frames[i];
  }
  ASSERT_NE(start, 0u);
  std::vector<uint8_t> cut(clean.begin() + static_cast<long>(start), clean.end());
  mp3_test::DecodeResult r = mp3_test::DecodeAll(cut);
  ASSERT_FALSE(r.statuses.empty());
  EXPECT_EQ(r.statuses[0], kSscNoMainData);
  ExpectNoErrors(r);
  ASSERT_GE(r.pcm.size(), kStereoFrameSamples);
  // Nothing was decoded before, so the overlap it plays out is silence.
  for (size_t i = 0; i < kStereoFrameSamples; ++i) ASSERT_EQ(r.pcm[i], 0) << i;
  EXPECT_EQ(r.statuses.back(), kSscOk);
}

TEST(Mp3Damaged, CrcMismatchDropsTheFrameAndResynchronises) {
  std::vector<uint8_t> clean = Fixture("m1_32k_mono_square_crc.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  std::vector<uint8_t> damaged = clean;
  damaged[frames[3] + 8] ^= 0x10;  // a bit of the side information
  mp3_test::DecodeResult r = mp3_test::DecodeAll(damaged, false);
  ExpectNoErrors(r);
  ASSERT_GT(r.statuses.size(), 5u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.statuses[i], kSscOk);
  EXPECT_EQ(r.statuses[3], kSscCrcError);  // the failed frame, no output
  EXPECT_EQ(r.statuses[4], kSscCrcError);  // whatever the search finds next is dropped too
  EXPECT_EQ(r.statuses.back(), kSscOk);
  EXPECT_GE(CountPlayed(r), frames.size() / 2);
  EXPECT_EQ(r.pcm.size(), CountPlayed(r) * 1152);
  ExpectSameEnding(r, clean, 3 * 1152);
}

TEST(Mp3Damaged, StreamsWithoutLayerThreeFramesEndWithoutOutput) {
  struct Case {
    const char* what;
    uint32_t header;
  } const kCases[] = {{"layer II", 0xFFFD9064}, {"free format", 0xFFFB0064}, {"nothing", 0x00000000}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> bytes;
    for (int frame = 0; frame < 20; ++frame) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(c.header >> shift));
      bytes.resize(bytes.size() + 413, 0x55);
    }
    mp3_test::DecodeResult r = mp3_test::DecodeAll(bytes, false);
    EXPECT_TRUE(r.pcm.empty()) << c.what;
    EXPECT_EQ(CountPlayed(r), 0u) << c.what;
  }
  mp3_test::DecodeResult empty = mp3_test::DecodeAll({});
  EXPECT_TRUE(empty.statuses.empty());
}

// A byte source that hands out only what has arrived so far.
class TricklingInput : public CMp3InputStream {
 public:
  explicit TricklingInput(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  void Arrive(size_t n) { m_available = std::min(m_bytes.size(), m_available + n); }
  void Read(uint8_t* buffer, size_t n, size_t* got) override {
    *got = std::min(n, m_available - m_pos);
    std::memcpy(buffer, m_bytes.data() + m_pos, *got);
    m_pos += *got;
  }
  bool IsEndOfStream() override { return m_pos == m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_available = 0;
  size_t m_pos = 0;
};

TEST(Mp3Damaged, IncompleteFrameWaitsForItsBytes) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  std::vector<size_t> frames = FrameOffsets(clean);
  TricklingInput input(clean);
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  std::vector<int16_t> out(CMp3Decoder::kMaxFrameBytes / 2);
  size_t bytes = 0;
  EXPECT_EQ(decoder.DecodeFrame(out.data(), out.size() * 2, &bytes), kSscSyncSearched);
  input.Arrive(200);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(decoder.DecodeFrame(out.data(), out.size() * 2, &bytes), kSscSyncSearched);
  EXPECT_EQ(bytes, 0u);
  input.Arrive(frames[1] - 200);
  EXPECT_EQ(decoder.DecodeFrame(out.data(), out.size() * 2, &bytes), kSscOk);
  EXPECT_EQ(bytes, kStereoFrameSamples * 2);
}

TEST(Mp3Damaged, SmallOutputBufferIsRefusedAndTheFrameKept) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  CMp3MemoryInputStream input(clean.data(), clean.size());
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  std::vector<int16_t> out(CMp3Decoder::kMaxFrameBytes / 2);
  size_t bytes = 1;
  EXPECT_EQ(decoder.DecodeFrame(out.data(), 4000, &bytes), kSscBufferTooSmall);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(decoder.DecodeFrame(out.data(), out.size() * 2, &bytes), kSscOk);
  mp3_test::DecodeResult whole = mp3_test::DecodeAll(clean);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.pcm.begin()));
}

}  // namespace

// Raw data block syntax on hand-made blocks: element dispatch, the output-element rule, the
// elements that are skipped, and damaged input, which must end in the decoder's own
// exceptions, never in a crash or a write past the output buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/aac/aac_decoder.h"
#include "engine/aac/aac_tables.h"
#include "tests/aac/aac_test_support.h"
#include "tests/aac/bit_writer.h"

namespace {

using namespace engine::aac;
using aac_test::BitWriter;

constexpr int kRate44100 = 4;

// A long-window ics_info() without prediction.
void PutLongIcsInfo(BitWriter& w, int maxSfb, int sequence = 0, int shape = 0) {
  w.Put(0, 1).Put(static_cast<uint32_t>(sequence), 2).Put(static_cast<uint32_t>(shape), 1);
  w.Put(static_cast<uint32_t>(maxSfb), 6).Put(0, 1);
}

// No pulse, TNS or gain control data.
void PutNoTools(BitWriter& w) { w.Put(0, 3); }

// A single channel element whose spectrum is all zero.
void PutSilentSce(BitWriter& w, int tag) {
  w.Put(0, 3).Put(static_cast<uint32_t>(tag), 4).Put(100, 8);
  PutLongIcsInfo(w, 0);
  PutNoTools(w);
}

void PutSilentCpe(BitWriter& w, int tag) {
  w.Put(1, 3).Put(static_cast<uint32_t>(tag), 4).Put(1, 1);  // common_window
  PutLongIcsInfo(w, 0);
  w.Put(0, 2);  // ms_mask_present
  for (int ch = 0; ch < 2; ++ch) {
    w.Put(100, 8);
    PutNoTools(w);
  }
}

void PutEnd(BitWriter& w) { w.Put(7, 3).Align(); }

struct Outcome {
  int code = 0;  // 0, or the code of the exception that ended decoding
  std::vector<int> channelsInFrame;
};

// Decodes up to `frames` raw data blocks of unframed input into a buffer with a guard zone.
Outcome Decode(const std::vector<uint8_t>& bytes, int channels, int frames = 1) {
  MemoryByteSource source(bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, channels);
  AacFrameFormat format;
  format.samplingFrequencyIndex = kRate44100;
  format.profile = 1;
  const size_t size = 1024 * static_cast<size_t>(channels);
  std::vector<float> buffer(size + 64, 12345.0f);
  Outcome outcome;
  for (int i = 0; i < frames; ++i) {
    try {
      decoder.DecodeFrame(buffer.data(), format);
    } catch (const CAacException& e) {
      outcome.code = e.Code();
      break;
    }
    outcome.channelsInFrame.push_back(format.channelsInFrame);
    for (size_t k = size; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], 12345.0f) << "write past the output";
  }
  return outcome;
}

struct DamagedCase {
  const char* name;
  int channels;
  int expectedCode;
  void (*build)(BitWriter&);
};

const DamagedCase kDamaged[] = {
    {"ReservedCodebook12", 1, kAacInvalidCodeBook,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 1);
       w.Put(12, 4).Put(1, 5);
     }},
    {"ReservedCodebook13", 1, kAacInvalidCodeBook,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 1);
       w.Put(13, 4).Put(1, 5);
     }},
    {"MaxSfbPastLongBands", 1, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 50);  // 49 bands at 44.1 kHz
     }},
    {"MaxSfbPastShortBands", 1, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       w.Put(0, 1).Put(2, 2).Put(0, 1).Put(15, 4).Put(0, 7);  // 14 short bands
     }},
    {"SectionPastMaxSfb", 1, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 2);
       w.Put(1, 4).Put(3, 5);
     }},
    {"EscapedSectionPastMaxSfb", 1, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 40);
       w.Put(1, 4).Put(31, 5).Put(31, 5).Put(0, 5);
     }},
    {"CouplingChannelElement", 1, kAacUnimplemented, [](BitWriter& w) { w.Put(2, 3); }},
    {"GainControl", 1, kAacUnimplemented,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 0);
       w.Put(0, 1).Put(0, 1).Put(1, 1);
     }},
    {"PredictorResetGroup31", 1, kAacInvalidPredictorReset,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       w.Put(0, 1).Put(0, 2).Put(0, 1).Put(0, 6).Put(1, 1).Put(1, 1).Put(31, 5);
     }},
    {"PredictorResetGroup0", 1, kAacInvalidPredictorReset,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       w.Put(0, 1).Put(0, 2).Put(0, 1).Put(0, 6).Put(1, 1).Put(1, 1).Put(0, 5);
     }},
    {"ReservedMsMask", 2, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(1, 3).Put(0, 4).Put(1, 1);
       PutLongIcsInfo(w, 0);
       w.Put(3, 2);
     }},
    {"PairUnderMonoOutput", 1, kAacChannelMismatch, [](BitWriter& w) { PutSilentCpe(w, 0); }},
    {"SingleUnderStereoOutput", 2, kAacChannelMismatch, [](BitWriter& w) { PutSilentSce(w, 0); }},
    {"EscapeLongerThanTheStandardAllows", 1, kAacInvalidData,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 1);
       w.Put(11, 4).Put(1, 5);  // one band of codebook 11
       w.Put(0, 1);             // scale factor difference 0 (code '0')
       PutNoTools(w);
       const HuffmanCodeList& book = kSpectrumCodebooks[10];
       const int index = 16 * 17 + 0;  // values (16, 0)
       w.Put(book.codes[index], book.lengths[index]);
       w.Put(0, 1);          // sign of 16
       w.Put(0x1FF, 9).Put(0, 1);  // nine leading ones: a 13-bit escape word
       w.Put(0, 13);
     }},
    {"BlockEndsEarly", 1, kAacEndOfFile,
     [](BitWriter& w) {
       w.Put(0, 3).Put(0, 4).Put(100, 8);
       PutLongIcsInfo(w, 4);
     }},
};

class AacDamagedInput : public testing::TestWithParam<DamagedCase> {};

TEST_P(AacDamagedInput, EndsInTheDecodersException) {
  const DamagedCase& c = GetParam();
  BitWriter w;
  c.build(w);
  w.Align();
  EXPECT_EQ(Decode(w.bytes, c.channels).code, c.expectedCode);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AacDamagedInput, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(AacSyntax, TruncatedRealBlockEndsWithEndOfFile) {
  tools::AdtsStream stream = aac_test::ReadAdts("sweep_stereo_44100.aac");
  // Unframed: the first raw data block cut in half (skip its 4-byte packet length).
  const size_t length = (size_t{stream.packets[2]} << 8) | stream.packets[3];
  std::vector<uint8_t> half(stream.packets.begin() + 4, stream.packets.begin() + 4 + static_cast<long>(length / 2));
  EXPECT_EQ(Decode(half, 2).code, kAacEndOfFile);
}

TEST(AacSyntax, PredictorResetGroup30DecodesNormally) {
  BitWriter w;
  w.Put(0, 3).Put(0, 4).Put(100, 8);
  w.Put(0, 1).Put(0, 2).Put(0, 1).Put(0, 6).Put(1, 1).Put(1, 1).Put(30, 5);
  PutNoTools(w);
  PutEnd(w);
  Outcome o = Decode(w.bytes, 1);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.channelsInFrame, std::vector<int>{1});
}

// The first element after a start fixes tag and kind; other elements decode but stay silent.
TEST(AacSyntax, FirstElementFixesTheOutputElement) {
  BitWriter w;
  PutSilentCpe(w, 3);
  PutEnd(w);
  PutSilentSce(w, 3);  // same tag, other kind
  PutEnd(w);
  PutSilentCpe(w, 4);  // same kind, other tag
  PutEnd(w);
  PutSilentCpe(w, 3);
  PutSilentCpe(w, 3);  // a second match in one frame overwrites the first
  PutEnd(w);
  Outcome o = Decode(w.bytes, 2, 4);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.channelsInFrame, (std::vector<int>{2, 0, 0, 4}));
}

// Skipped elements must consume exactly their own bytes: the element behind them decodes.
TEST(AacSyntax, FillDataStreamAndProgramConfigElementsAreSkippedExactly) {
  BitWriter w;
  w.Put(6, 3).Put(15, 4).Put(0, 8);  // fill: count 15, esc_count 0 -> 14 bytes
  for (int i = 0; i < 14; ++i) w.Put(0xFF, 8);
  w.Put(4, 3).Put(0, 4).Put(1, 1).Put(255, 8).Put(255, 8).Align();  // data stream: 510 aligned bytes
  for (int i = 0; i < 510; ++i) w.Put(0xE0, 8);
  // Program config with ten front elements, more than the record keeps, and a comment.
  w.Put(5, 3).Put(1, 4).Put(1, 2).Put(kRate44100, 4).Put(10, 4).Put(0, 4).Put(0, 4).Put(0, 2).Put(0, 3).Put(0, 4);
  w.Put(0, 1).Put(0, 1).Put(0, 1);
  for (int i = 0; i < 10; ++i) w.Put(1, 1).Put(static_cast<uint32_t>(i), 4);
  w.Align().Put(3, 8).Put('a', 8).Put('b', 8).Put('c', 8);
  PutSilentSce(w, 0);
  PutEnd(w);
  Outcome o = Decode(w.bytes, 1);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.channelsInFrame, std::vector<int>{1});
}

TEST(AacSyntax, BlockWithoutOutputElementWritesSilence) {
  BitWriter w;
  PutSilentSce(w, 0);
  PutEnd(w);
  PutSilentSce(w, 1);
  PutEnd(w);
  MemoryByteSource source(w.bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, 1);
  AacFrameFormat format;
  format.samplingFrequencyIndex = kRate44100;
  std::vector<float> buffer(1024, 7.0f);
  decoder.DecodeFrame(buffer.data(), format);
  std::fill(buffer.begin(), buffer.end(), 7.0f);
  decoder.DecodeFrame(buffer.data(), format);
  EXPECT_EQ(format.channelsInFrame, 0);
  EXPECT_EQ(format.sampleRate, 44100);
  for (float v : buffer) ASSERT_EQ(v, 0.0f);
}

}  // namespace

namespace {

// Hands out exactly one block; asking for more is an error (as reading past the current
// packet is in the decoder chain).
class ExactSource : public IAacByteSource {
 public:
  ExactSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int ReadBytes(uint8_t* dest, uint32_t size, uint32_t& got) override {
    got = 0;
    if (size > m_size - m_pos) return 99;
    std::memcpy(dest, m_data + m_pos, size);
    m_pos += size;
    got = size;
    return 0;
  }
  bool UsedUp() const { return m_pos == m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

TEST(AacSyntax, ReaderFetchesExactlyTheBytesOfEachBlock) {
  for (const char* name : {"sweep_stereo_44100.aac", "clicks_mono_48000.aac", "noise_stereo_32000.aac"}) {
    tools::AdtsStream stream = aac_test::ReadAdts(name);
    CBitStream bits(false, 0);
    CAacDecoder decoder(bits, static_cast<int>(stream.channels));
    AacFrameFormat format;
    format.samplingFrequencyIndex = stream.samplingFrequencyIndex;
    std::vector<float> out(2048);
    size_t at = 0;
    while (at < stream.packets.size()) {
      const size_t n = (size_t{stream.packets[at + 2]} << 8) | stream.packets[at + 3];
      ExactSource source(stream.packets.data() + at + 4, n);
      bits.SetSource(&source);
      ASSERT_NO_THROW(decoder.DecodeFrame(out.data(), format)) << name << " at " << at;
      ASSERT_TRUE(source.UsedUp()) << name << " at " << at;
      at += 4 + n;
    }
  }
}

}  // namespace

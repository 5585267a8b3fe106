// The decoder's building blocks: status texts, the bit ring, header parsing, the CRC, the
// Huffman tables, the synthesis window and the 16-bit output stage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/mp3/mp3_bit_buffer.h"
#include "engine/mp3/mp3_frame_header.h"
#include "engine/mp3/mp3_free_format_run.h"
#include "engine/mp3/mp3_huffman.h"
#include "engine/mp3/mp3_side_info.h"
#include "engine/mp3/mp3_status.h"
#include "engine/mp3/mp3_synthesis.h"
#include "engine/mp3/mp3_tables.h"

namespace {

using namespace engine::mp3;

TEST(Mp3Status, TextsAndSeverity) {
  EXPECT_STREQ(Mp3SscText(kSscOk), "(Mp3Ssc) success: no error");
  EXPECT_STREQ(Mp3SscText(kSscNoMainData), "(Mp3Ssc) info: Decoder - not enough main data present");
  EXPECT_STREQ(Mp3SscText(kSscSyncEof), "(Mp3Ssc) warning: Decoder - sync eof");
  EXPECT_STREQ(Mp3SscText(0x12345678), "(Mp3Ssc) unknown SSC");
  EXPECT_TRUE(Mp3SscSucceeded(kSscOk));
  EXPECT_TRUE(Mp3SscSucceeded(kSscCrcError));
  EXPECT_TRUE(Mp3SscSucceeded(kSscNoMainData));
  EXPECT_FALSE(Mp3SscSucceeded(kSscSyncSearched));
  EXPECT_FALSE(Mp3SscSucceeded(kSscBufferTooSmall));
}

TEST(Mp3BitBuffer, SizeIsRoundedUpToAPowerOfTwo) {
  EXPECT_EQ(CMp3BitBuffer(2048).SizeBytes(), 2048u);
  EXPECT_EQ(CMp3BitBuffer(3000).SizeBytes(), 4096u);
  EXPECT_EQ(CMp3BitBuffer(1u << 20).SizeBytes(), 65536u);
}

TEST(Mp3BitBuffer, ReadsAcrossWordsAndTheRingEnd) {
  // A ring of 4 bytes filled twice: the second fill wraps round.
  std::vector<uint8_t> bytes = {0xA5, 0x0F, 0xF0, 0x3C, 0x81, 0x7E};
  CMp3MemoryInputStream input(bytes.data(), bytes.size());
  CMp3BitBuffer ring(4);
  ring.SetInputStream(&input);
  EXPECT_EQ(ring.Fill(false, 0), 4u);
  EXPECT_FALSE(ring.EndOfInput());
  EXPECT_EQ(ring.ReadBits(4), 0xAu);
  EXPECT_EQ(ring.ReadBits(16), 0x50FFu);  // crosses the first word
  EXPECT_EQ(ring.ReadBits(8), 0x03u);
  EXPECT_EQ(ring.BitsValid(), 4);
  EXPECT_EQ(ring.FreeBytes(), 3u);
  EXPECT_EQ(ring.Fill(true, 2), 2u);
  EXPECT_EQ(ring.ReadBits(12), 0xC81u);  // 0x3C then the wrapped 0x81
  EXPECT_EQ(ring.GetCounter(), 40);
  ring.Rewind(12);
  EXPECT_EQ(ring.ReadBits(16), 0xC817u);
  EXPECT_TRUE(ring.EndOfInput());  // the source had nothing more
}

// Copies from a ring at a byte boundary and off one give the same bits, across the ring's end.
TEST(Mp3BitBuffer, CopyFromReadsBitsWhereverTheyStart) {
  std::vector<uint8_t> bytes(14);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));
  for (unsigned offset : {0u, 3u}) {
    CMp3MemoryInputStream input(bytes.data(), bytes.size());
    CMp3BitBuffer source(8);
    source.SetInputStream(&input);
    source.Fill(false, 0);
    source.Skip(48);        // on to byte 6
    source.Fill(false, 0);  // bytes 8..13 land at the ring's start
    source.Skip(offset);
    CMp3BitBuffer target(4);
    ASSERT_EQ(target.CopyFrom(source, 3), 3u) << offset;
    uint32_t copied = target.ReadBits(16) << 8;
    copied |= target.ReadBits(8);
    // Bytes 6, 7, 8 and 9 of the input, from the offset on.
    uint32_t run = (uint32_t{bytes[6]} << 24) | (bytes[7] << 16) | (bytes[8] << 8) | bytes[9];
    EXPECT_EQ(copied, (run >> (8 - offset)) & 0xFFFFFF) << offset;
  }
}

struct HeaderCase {
  uint32_t word;
  bool valid;
  uint32_t sampleRate, bitRate, channels, frameBits;
};

TEST(Mp3FrameHeader, ParsesLayerThreeHeaders) {
  const HeaderCase kCases[] = {
      {0xFFFB9064, true, 44100, 128000, 2, 8 * 417},  // MPEG-1, 128 kbit/s, joint stereo
      {0xFFFB9264, true, 44100, 128000, 2, 8 * 418},  // padded
      {0xFFFBA4C4, true, 48000, 160000, 1, 8 * 480},  // mono
      {0xFFF38044, true, 22050, 64000, 2, 8 * 208},   // MPEG-2
      {0xFFE31844, true, 8000, 8000, 2, 8 * 72},      // MPEG-2.5
      {0xFFFB0064, false, 0, 0, 0, 0},                // free format
      {0xFFFBF064, false, 0, 0, 0, 0},                // bit-rate index 15
      {0xFFFB9C64, false, 0, 0, 0, 0},                // sample-rate index 3
      {0xFFFD9064, false, 0, 0, 0, 0},                // layer II
      {0xFFEB9064, false, 0, 0, 0, 0},                // reserved version
      {0xFF7B9064, false, 0, 0, 0, 0},                // broken sync word
  };
  for (const HeaderCase& c : kCases) {
    CMp3FrameHeader header;
    EXPECT_EQ(header.Parse(c.word), c.valid) << std::hex << c.word;
    if (!c.valid) continue;
    EXPECT_EQ(header.sampleRate, c.sampleRate) << std::hex << c.word;
    EXPECT_EQ(header.bitRate, c.bitRate) << std::hex << c.word;
    EXPECT_EQ(header.channels, c.channels) << std::hex << c.word;
    EXPECT_EQ(header.frameLengthBits, c.frameBits) << std::hex << c.word;
  }
}

// Free-format headers passed over (byte offset, header word): a stream of them at one frame
// length apart, the padding byte counted, is free format; alike headers scattered at other
// distances, off whole bytes or closer than a frame can be, are not.
TEST(Mp3FreeFormatRun, FramesOfOneLengthMakeARun) {
  constexpr uint32_t kHeader = 0xFFFB0400;  // MPEG-1 layer III, 48000 Hz, free format, stereo
  constexpr uint32_t kPadded = kHeader | 0x200;
  const struct {
    const char* what;
    std::vector<std::pair<uint64_t, uint32_t>> headers;
    bool found;
  } cases[] = {
      {"three frames of 400 bytes", {{0, kHeader}, {400, kHeader}, {800, kHeader}}, true},
      {"padded frames one byte longer", {{0, kPadded}, {401, kHeader}, {801, kPadded}, {1202, kHeader}}, true},
      {"mode extensions that change", {{100, kHeader}, {500, kHeader | 0x20}, {900, kHeader | 0x10}}, true},
      {"a stray header between the frames", {{0, kHeader}, {150, kHeader}, {400, kHeader}, {800, kHeader}}, true},
      {"the search jumped over a frame",
       {{0, kHeader}, {400, kHeader}, {1600, kHeader}, {2000, kHeader}, {2400, kHeader}},
       true},
      {"two frames", {{0, kHeader}, {400, kHeader}}, false},
      {"distances that differ", {{0, kHeader}, {400, kHeader}, {700, kHeader}, {1300, kHeader}}, false},
      {"a padded frame no longer than the others", {{0, kPadded}, {400, kHeader}, {800, kHeader}}, false},
      {"headers of another channel mode", {{0, kHeader}, {400, kHeader | 0xC0}, {800, kHeader}}, false},
      {"headers of another rate", {{0, kHeader}, {400, kHeader ^ 0x400}, {800, kHeader}}, false},
      {"closer than a frame can be", {{0, kHeader}, {8, kHeader}, {16, kHeader}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint64_t bitsOff : {uint64_t{0}, uint64_t{3}}) {
      CMp3FreeFormatRun run;
      for (const auto& [byte, word] : c.headers) run.Note(byte * 8 + bitsOff, word);
      // Frames start on whole bytes: the same headers a few bits off are no frames.
      EXPECT_EQ(run.Found(), c.found && bitsOff == 0) << bitsOff;
      run.Reset();
      EXPECT_FALSE(run.Found());
    }
  }
}

TEST(Mp3Crc, MatchesTheCheckValueOfThePolynomial) {
  const char* text = "123456789";
  EXPECT_EQ(Mp3Crc16(reinterpret_cast<const uint8_t*>(text), 9), 0xAEE7);
  // Fed in two pieces, the same.
  uint16_t crc = Mp3Crc16(reinterpret_cast<const uint8_t*>(text), 4);
  EXPECT_EQ(Mp3Crc16(reinterpret_cast<const uint8_t*>(text) + 4, 5, crc), 0xAEE7);
}

// Every code word of every table decodes to its own value and length.
TEST(Mp3Huffman, EveryCodeDecodesToItsValue) {
  const CMp3Huffman& huffman = CMp3Huffman::Instance();
  for (unsigned table = 1; table < 34; ++table) {
    const HuffmanCodeList& list = kHuffmanCodeLists[kHuffmanCodeListOf[table]];
    if (!list.codes) continue;
    if (table < 32 && kHuffmanLinbits[table] != 0 && table != 16 && table != 24) continue;
    for (unsigned value = 0; value < list.count; ++value) {
      std::string code = list.codes[value];
      // The code, then zero sign bits (all values come out positive).
      uint8_t bits[8] = {};
      for (size_t i = 0; i < code.size(); ++i)
        if (code[i] == '1') bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
      engine::BitReader reader(bits, sizeof(bits));
      if (table >= 32) {
        int quad[4];
        huffman.DecodeQuad(reader, table, quad);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(quad[i], static_cast<int>((value >> (3 - i)) & 1));
        size_t signs = static_cast<size_t>(__builtin_popcount(value));
        EXPECT_EQ(reader.Position(), code.size() + signs) << table << " " << code;
        continue;
      }
      int pair[2];
      huffman.DecodePairs(reader, table, pair, 1);
      const int x = pair[0], y = pair[1];
      int size = list.size;
      EXPECT_EQ(x, static_cast<int>(value) / size) << "table " << table << " code " << code;
      EXPECT_EQ(y, static_cast<int>(value) % size) << "table " << table << " code " << code;
      size_t extra = (x == 15 ? kHuffmanLinbits[table] : 0) + (x != 0) + (y == 15 ? kHuffmanLinbits[table] : 0) + (y != 0);
      EXPECT_EQ(reader.Position(), code.size() + extra) << "table " << table << " code " << code;
    }
  }
}

// Writes codes, linbits and signs as a layer III encoder would, most significant bit first.
class BitWriter {
 public:
  void Put(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) PutBit((value >> i) & 1);
  }
  void PutCode(const char* code) {
    for (; *code; ++code) PutBit(*code == '1');
  }
  // A value's magnitude beyond 15 in linbits, then its sign when it is not zero.
  void PutTail(int v, bool escaped, unsigned linbits) {
    const unsigned magnitude = static_cast<unsigned>(v < 0 ? -v : v);
    if (escaped) Put(magnitude - 15, linbits);
    if (v) PutBit(v < 0);
  }
  size_t Bits() const { return m_bits; }
  // The bytes with room behind them, as the decoder's main data buffer has.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes = m_bytes;
    bytes.resize(bytes.size() + 8);
    return bytes;
  }

 private:
  void PutBit(bool bit) {
    if (m_bits % 8 == 0) m_bytes.push_back(0);
    if (bit) m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_bits % 8));
    ++m_bits;
  }
  std::vector<uint8_t> m_bytes;
  size_t m_bits = 0;
};

// The same small random numbers on every run, below n.
class SmallRandom {
 public:
  explicit SmallRandom(uint32_t seed) : m_seed(seed) {}
  unsigned operator()(unsigned n) {
    m_seed = m_seed * 1103515245u + 12345u;
    return (m_seed >> 8) % n;
  }

 private:
  uint32_t m_seed;
};

// Long runs of random pairs in every table, escapes and signs included: one call decodes them
// all, reading several codes from each look at the stream and looking again where a code, its
// linbits or its signs would not fit.
TEST(Mp3Huffman, RunsOfPairsInEveryTable) {
  const CMp3Huffman& huffman = CMp3Huffman::Instance();
  SmallRandom next(12345);
  for (unsigned table = 1; table < 32; ++table) {
    const HuffmanCodeList& list = kHuffmanCodeLists[kHuffmanCodeListOf[table]];
    if (!list.codes) continue;
    const unsigned linbits = kHuffmanLinbits[table];
    constexpr unsigned kPairs = 300;
    std::vector<int> expected;
    BitWriter writer;
    for (unsigned pair = 0; pair < kPairs; ++pair) {
      unsigned code[2];
      int value[2];
      for (int i = 0; i < 2; ++i) {
        code[i] = next(list.size);
        unsigned magnitude = code[i];
        if (linbits && code[i] == 15) magnitude += next(1u << linbits);
        value[i] = next(2) ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
      }
      writer.PutCode(list.codes[code[0] * list.size + code[1]]);
      for (int i = 0; i < 2; ++i) writer.PutTail(value[i], linbits && code[i] == 15, linbits);
      expected.insert(expected.end(), value, value + 2);
    }
    const std::vector<uint8_t> bytes = writer.Bytes();
    engine::BitReader reader(bytes.data(), bytes.size());
    std::vector<int> decoded(2 * kPairs);
    huffman.DecodePairs(reader, table, decoded.data(), kPairs);
    EXPECT_EQ(decoded, expected) << "table " << table;
    EXPECT_EQ(reader.Position(), writer.Bits()) << "table " << table;
  }
}

// The count1 quadruples run until part 3 ends or the 576 lines are full; one that would end
// past part 3 is not part of the granule and leaves zeros. Sparse runs (mostly zero quadruples,
// with one-bit codes) end at odd and even counts, near the last lines and inside a code.
TEST(Mp3Huffman, QuadrupleRunsStopAtTheirEnd) {
  const CMp3Huffman& huffman = CMp3Huffman::Instance();
  const struct {
    unsigned table;
    unsigned first;  // index of the first line
    int endShift;    // part 3 ends this many bits after the last quadruple
    unsigned quads;
    bool sparse;
    unsigned expectedEnd;
  } kCases[] = {
      {32, 0, 0, 40, false, 160},    // exactly the quadruples written
      {33, 0, 0, 40, false, 160},
      {32, 0, -1, 40, false, 156},   // the last one crosses the end: dropped
      {33, 100, -1, 40, false, 256},
      {32, 572, 0, 40, false, 576},  // room for one quadruple only
      {32, 576, 0, 40, false, 576},  // no room at all
      {32, 0, 0, 40, true, 160},     // sparse
      {32, 0, 0, 41, true, 164},
      {33, 0, 0, 41, true, 164},
      {32, 0, -1, 40, true, 156},    // the last one crosses the end
      {32, 0, -1, 41, true, 160},
      {33, 4, -1, 41, true, 164},
      {32, 568, 0, 40, true, 576},   // room for two only
      {32, 564, 0, 40, true, 576},   // room for three
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "table " << c.table << ", first " << c.first << ", end shift " << c.endShift
                                      << ", " << c.quads << (c.sparse ? " sparse" : " dense") << " quadruples");
    BitWriter writer;
    std::vector<int> expected(576 + 4, 0);
    for (unsigned q = 0; q < c.quads; ++q) {
      const unsigned value = c.sparse ? (q % 5 == 2 ? 8 : q % 7 == 3 ? 5 : 0) : (q * 7 + 3) % 16;
      writer.PutCode(kHuffmanCodeLists[c.table].codes[value]);
      for (int i = 0; i < 4; ++i) {
        int v = static_cast<int>((value >> (3 - i)) & 1);
        if (v && (q + static_cast<unsigned>(i)) % 3 == 0) v = -v;
        writer.PutTail(v, false, 0);
        const unsigned line = c.first + 4 * q + static_cast<unsigned>(i);
        if (line < c.expectedEnd) expected[line] = v;
      }
    }
    const std::vector<uint8_t> bytes = writer.Bytes();
    engine::BitReader reader(bytes.data(), bytes.size());
    std::vector<int> values(576 + 4, 99);
    std::fill(values.begin() + c.first, values.begin() + 576, 0);
    std::fill(expected.begin(), expected.begin() + c.first, 99);
    std::fill(expected.begin() + 576, expected.end(), 99);  // nothing is written past the lines
    const size_t end = static_cast<size_t>(static_cast<long>(writer.Bits()) + c.endShift);
    EXPECT_EQ(huffman.DecodeQuads(reader, c.table, end, values.data(), c.first), c.expectedEnd);
    EXPECT_EQ(values, expected);
  }
}

// Several short quadruples are taken at one look: random runs (half of them zero) end at every
// bit of part 3 and near the last lines, and must come out as quadruples decoded one at a time
// through the code tree.
TEST(Mp3Huffman, QuadrupleRunsMatchSingleQuadruplesAtEveryEnd) {
  const CMp3Huffman& huffman = CMp3Huffman::Instance();
  SmallRandom next(777);
  for (unsigned table : {32u, 33u}) {
    BitWriter writer;
    for (unsigned q = 0; q < 60; ++q) {
      const unsigned value = next(2) ? 0 : next(16);
      writer.PutCode(kHuffmanCodeLists[table].codes[value]);
      for (int i = 0; i < 4; ++i)
        if ((value >> (3 - i)) & 1) writer.PutTail(next(2) ? -1 : 1, false, 0);
    }
    const std::vector<uint8_t> bytes = writer.Bytes();
    for (unsigned first : {0u, 352u}) {  // from 352, sixty quadruples overrun the lines
      for (size_t end = 0; end <= writer.Bits() + 1; ++end) {
        SCOPED_TRACE(::testing::Message() << "table " << table << ", first " << first << ", end " << end);
        std::vector<int> expected(576, 0);
        engine::BitReader single(bytes.data(), bytes.size());
        unsigned expectedEnd = first;
        while (expectedEnd <= 572 && single.Position() < end) {
          int quad[4];
          huffman.DecodeQuad(single, table, quad);
          if (single.Position() > end) break;
          std::copy(quad, quad + 4, expected.begin() + expectedEnd);
          expectedEnd += 4;
        }
        std::vector<int> values(576, 0);
        engine::BitReader reader(bytes.data(), bytes.size());
        const unsigned decodedEnd = huffman.DecodeQuads(reader, table, end, values.data(), first);
        std::fill(values.begin() + decodedEnd, values.end(), 0);
        ASSERT_EQ(decodedEnd, expectedEnd);
        ASSERT_EQ(values, expected);
        ASSERT_EQ(reader.Position(), single.Position());
      }
    }
  }
}

TEST(Mp3Synthesis, WindowHoldsThePublishedCoefficients) {
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[0], 0.0);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[1], -0.000015259);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[64], 0.003250122);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[128], 0.031082153);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[192], 0.100311279);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[255], -1.144287109);
  EXPECT_DOUBLE_EQ(kSynthesisWindowHead[256], 1.144989014);
}

TEST(Mp3Synthesis, OutputStageTruncatesTowardZeroAndClips) {
  const struct {
    double sum;
    int16_t sample;
  } kCases[] = {{-0.9, 0}, {1.9, 1}, {-1.9, -1}, {32766.99, 32766}, {32767.0, 32767}, {40000.0, 32767},
                {-32766.5, -32766}, {-32767.0, -32767}, {-32768.0, -32767}, {-1e9, -32767}};
  for (const auto& c : kCases) EXPECT_EQ(ToPcm16(c.sum), c.sample) << c.sum;
  // Four at a time, in every lane.
  for (const auto& c : kCases)
    for (int lane = 0; lane < 4; ++lane) {
      Float4 sums = {0.5f, 0.5f, 0.5f, 0.5f};
      sums[lane] = static_cast<float>(c.sum);
      int16_t samples[4];
      ToPcm16(sums, samples);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(samples[i], i == lane ? c.sample : 0) << c.sum << " lane " << lane;
    }
}

TEST(Mp3Synthesis, SilenceAfterResetStaysSilent) {
  CMp3Synthesis synthesis;
  float rows[2][18][32] = {};
  const float (*input[2])[32] = {rows[0], rows[1]};
  std::vector<int16_t> out(18 * 32 * 2, 123);
  int16_t* end = synthesis.Synthesize(input, out.data(), 2);
  EXPECT_EQ(end, out.data() + out.size());
  for (int16_t sample : out) EXPECT_EQ(sample, 0);
}

// A DC value in subband 0 settles to the matching constant output on both channels.
TEST(Mp3Synthesis, SubbandZeroCarriesDirectCurrent) {
  CMp3Synthesis synthesis;
  float rows[2][18][32] = {};
  for (int slot = 0; slot < 18; ++slot) rows[0][slot][0] = rows[1][slot][0] = 10000.0f;
  const float (*input[2])[32] = {rows[0], rows[1]};
  std::vector<int16_t> out(18 * 32 * 2);
  for (int granule = 0; granule < 3; ++granule) synthesis.Synthesize(input, out.data(), 2);
  int16_t last = out[out.size() - 2];
  EXPECT_NEAR(last, 10000, 2);
  EXPECT_EQ(out[out.size() - 1], last);
}

// The window on 8- and 16-float vectors, and the DCT of both channels at once, give the very
// samples of the 4-float ones: loud noise that clips, quiet noise, silence, on one and two channels
// and across granules, so that the history ring wraps.
TEST(Mp3Synthesis, WideAndNarrowVectorsGiveTheSameSamples) {
  if (SupportedVectorFloats(kWideVectorFloats) != kWideVectorFloats)
    GTEST_SKIP() << "no 8-float vectors on this processor";
  uint32_t seed = 99;
  auto noise = [&seed](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  };
  for (unsigned width : {kWideVectorFloats, kWidestVectorFloats})
  for (unsigned channels = 1; channels <= 2; ++channels) {
    if (SupportedVectorFloats(width) != width) continue;
    CMp3Synthesis narrow(kNarrowVectorFloats), wide(width);
    for (int granule = 0; granule < 12; ++granule) {
      const float scale = granule % 4 == 3 ? 0.0f : granule % 2 ? 40000.0f : 300.0f;
      float rows[2][18][32];
      for (auto& channel : rows)
        for (auto& slot : channel)
          for (float& value : slot) value = noise(scale);
      const float (*input[2])[32] = {rows[0], rows[1]};
      std::vector<int16_t> a(18 * 32 * channels), b(18 * 32 * channels);
      narrow.Synthesize(input, a.data(), channels);
      wide.Synthesize(input, b.data(), channels);
      ASSERT_EQ(a, b) << width << " floats, " << channels << " channels, granule " << granule;
    }
  }
}

}  // namespace

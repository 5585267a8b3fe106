// Spectral data paths that the fixtures' encoder does not use: pulses and long escapes.
// Each case is a pair of single-channel blocks that code the same quantised spectrum in two
// ways; decoded from a fresh start, both must give the same samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/aac/aac_decoder.h"
#include "engine/aac/aac_tables.h"
#include "tests/aac/bit_writer.h"

namespace {

using namespace engine::aac;
using aac_test::BitWriter;

// One entry of pulse_data(): offset counts lines from the previous pulse (from the start band for
// the first), and amplitude is the 4-bit value written after it.
struct Pulse {
  int offset;
  int amplitude;
};

// Band 0 (4 lines at 44.1 kHz) coded with `book`, optional pulses starting at band 0.
struct BandCoding {
  int book;
  std::vector<int> values;  // 4 quantised values
  std::vector<Pulse> pulses;
};

// Writes the values as spectral codewords of `book`, four lines per codeword for books 1 to 4 and
// two for the others; the caller must pass a multiple of that count and values the book can hold.
void PutValues(BitWriter& w, int book, const std::vector<int>& values) {
  // Digits per value, indexed by book number: signed books hold -1..1 or -4..4, unsigned books
  // 0..2, 0..7, 0..12 or, for book 11, 0..16, where 16 marks an escape.
  static const int kModulo[12] = {0, 3, 3, 3, 3, 9, 9, 8, 8, 13, 13, 17};
  const bool isSigned = book == 1 || book == 2 || book == 5 || book == 6;
  const int dim = book <= 4 ? 4 : 2;
  const HuffmanCodeList& list = kSpectrumCodebooks[book - 1];
  for (size_t at = 0; at < values.size(); at += static_cast<size_t>(dim)) {
    int index = 0;
    for (int i = 0; i < dim; ++i) {
      const int v = values[at + static_cast<size_t>(i)];
      // Signed books shift a value into 0..modulo-1 (-3 in book 5 gives digit 1); unsigned books
      // code the magnitude capped at 16. The index reads the digits as one base-modulo number, so
      // (16, 0) in book 11 is 16·17 = 272.
      const int digit = isSigned ? v + kModulo[book] / 2 : std::min(std::abs(v), 16);
      index = index * kModulo[book] + digit;
    }
    w.Put(list.codes[index], list.lengths[index]);
    // Signed books carry the sign inside the codeword; unsigned books follow it with one sign bit
    // per nonzero value, 1 for negative.
    if (isSigned) continue;
    for (int i = 0; i < dim; ++i)
      if (values[at + static_cast<size_t>(i)] != 0) w.Put(values[at + static_cast<size_t>(i)] < 0 ? 1 : 0, 1);
    for (int i = 0; i < dim && book == 11; ++i) {
      const int magnitude = std::abs(values[at + static_cast<size_t>(i)]);
      if (magnitude < 16) continue;
      // width ends as the magnitude's bit count less one: 16..31 give 4, 200 gives 7, 8191 gives
      // 12.
      int width = 4;
      while ((2 << width) <= magnitude) ++width;
      // Escape word: width-4 ones, a zero, then the magnitude minus 2^width in width bits; 31
      // gives no ones, '0' and 1111, and 8191 gives eight ones, '0' and 4095 in 12 bits.
      w.Put((1u << (width - 4)) - 1, width - 4).Put(0, 1).Put(static_cast<uint32_t>(magnitude - (1 << width)), width);
    }
  }
}

std::vector<float> DecodeOne(const BandCoding& coding) {
  BitWriter w;
  w.Put(0, 3).Put(0, 4).Put(100, 8);                 // SCE, tag 0, global_gain 100
  w.Put(0, 1).Put(0, 2).Put(0, 1).Put(1, 6).Put(0, 1);  // long window, max_sfb 1
  w.Put(static_cast<uint32_t>(coding.book), 4).Put(1, 5);
  w.Put(0, 1);  // scale factor = global_gain
  // Pulse flag, then the pulse count less one and start band 0.
  w.Put(coding.pulses.empty() ? 0 : 1, 1);
  if (!coding.pulses.empty()) {
    w.Put(static_cast<uint32_t>(coding.pulses.size() - 1), 2).Put(0, 6);
    for (const Pulse& p : coding.pulses) w.Put(static_cast<uint32_t>(p.offset), 5).Put(static_cast<uint32_t>(p.amplitude), 4);
  }
  w.Put(0, 2);  // no TNS, no gain control
  PutValues(w, coding.book, coding.values);
  // The end element closes the block; alignment hands the source whole bytes.
  w.Put(7, 3).Align();
  MemoryByteSource source(w.bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, 1);
  AacFrameFormat format;
  format.samplingFrequencyIndex = 4;
  std::vector<float> out(1024);
  decoder.DecodeFrame(out.data(), format);
  return out;
}

struct EquivalentCase {
  const char* name;
  BandCoding a;
  BandCoding b;
};

// A pulse adds its amplitude to a positive line and subtracts it from a zero or negative one, so 2
// plus pulse 3 matches a plain 5 and -2 with pulse 4 a plain -6; escapes are checked by adding
// pulse 15 to a smaller escaped value.
const EquivalentCase kEquivalent[] = {
    {"PulseOnZeroSubtracts", {5, {0, 0, -3, 0}, {}}, {5, {0, 0, 0, 0}, {{2, 3}}}},
    {"PulseOnPositiveAdds", {7, {0, 0, 5, 0}, {}}, {5, {0, 0, 2, 0}, {{2, 3}}}},
    {"PulseOnNegativeSubtracts", {7, {-6, 0, 0, 0}, {}}, {5, {-2, 0, 0, 0}, {{0, 4}}}},
    {"PulsesAdvanceByTheirOffsets", {7, {-1, 0, 0, -2}, {}}, {1, {0, 0, 0, 0}, {{0, 1}, {3, 2}}}},
    {"ShortestEscapeIs16", {11, {16, 0, 0, 0}, {}}, {11, {1, 0, 0, 0}, {{0, 15}}}},
    {"EscapeOnes0Word1111Is31", {11, {31, 0, 0, 0}, {}}, {11, {16, 0, 0, 0}, {{0, 15}}}},
    {"EscapeWidth7", {11, {0, -200, 0, 0}, {}}, {11, {0, -185, 0, 0}, {{1, 15}}}},
    {"LargestEscape8191", {11, {0, 0, 8191, 0}, {}}, {11, {0, 0, 8176, 0}, {{2, 15}}}},
};

class AacEquivalentSpectra : public testing::TestWithParam<EquivalentCase> {};

TEST_P(AacEquivalentSpectra, DecodeAlike) {
  const EquivalentCase& c = GetParam();
  const std::vector<float> a = DecodeOne(c.a);
  const std::vector<float> b = DecodeOne(c.b);
  // Two silent decodes would match trivially, so at least one sample must be nonzero.
  bool silent = true;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], b[i]) << "sample " << i;
    silent = silent && a[i] == 0.0f;
  }
  EXPECT_FALSE(silent);
}

INSTANTIATE_TEST_SUITE_P(Pairs, AacEquivalentSpectra, testing::ValuesIn(kEquivalent),
                         [](const testing::TestParamInfo<EquivalentCase>& info) { return std::string(info.param.name); });

TEST(AacSpectrum, PulsesOutsideTheSpectrumAreRefused) {
  BitWriter w;
  w.Put(0, 3).Put(0, 4).Put(100, 8);
  w.Put(0, 1).Put(0, 2).Put(0, 1).Put(1, 6).Put(0, 1);
  w.Put(5, 4).Put(1, 5).Put(0, 1);
  w.Put(1, 1).Put(3, 2).Put(48, 6);  // four pulses from band 48 (line 928)
  for (int i = 0; i < 4; ++i) w.Put(31, 5).Put(1, 4);
  w.Put(0, 2);
  PutValues(w, 5, {0, 0, 0, 0});
  w.Put(7, 3).Align();
  MemoryByteSource source(w.bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, 1);
  AacFrameFormat format;
  format.samplingFrequencyIndex = 4;
  std::vector<float> out(1024);
  try {
    decoder.DecodeFrame(out.data(), format);
    FAIL() << "accepted";
  } catch (const CAacException& e) {
    EXPECT_EQ(e.Code(), kAacInvalidData);
  }
}

}  // namespace

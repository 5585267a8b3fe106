// The transcribed standard tables and the tables derived from them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/aac_tables.h"
#include "engine/aac/decoder_tables.h"
#include "engine/aac/huffman_decoder.h"
#include "tests/aac/bit_writer.h"

namespace {

using namespace engine::aac;
using aac_test::BitWriter;

std::vector<HuffmanCodeList> AllCodebooks() {
  std::vector<HuffmanCodeList> books{kScaleFactorCodebook};
  for (const HuffmanCodeList& b : kSpectrumCodebooks) books.push_back(b);
  return books;
}

// A transcription error shows as a codebook that is not a complete prefix code.
TEST(AacTables, EveryCodebookIsACompletePrefixCode) {
  int index = 0;
  for (const HuffmanCodeList& book : AllCodebooks()) {
    double kraft = 0.0;
    for (int i = 0; i < book.count; ++i) {
      ASSERT_LT(book.codes[i], 1u << book.lengths[i]) << "book " << index << " symbol " << i;
      kraft += std::ldexp(1.0, -book.lengths[i]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "book " << index;
    for (int i = 0; i < book.count; ++i) {
      for (int j = 0; j < book.count; ++j) {
        if (i == j || book.lengths[i] > book.lengths[j]) continue;
        const uint32_t prefix = book.codes[j] >> (book.lengths[j] - book.lengths[i]);
        ASSERT_NE(prefix, book.codes[i]) << "book " << index << ": " << i << " prefixes " << j;
      }
    }
    ++index;
  }
}

// Every symbol of every book, written back to back, decodes to itself: read byte by byte (the
// code tree) and from a packet (mostly the direct look-up, which peeks further ahead).
TEST(AacTables, HuffmanDecoderRoundTripsEverySymbol) {
  for (bool framed : {false, true}) {
    for (const HuffmanCodeList& book : AllCodebooks()) {
      BitWriter writer;
      for (int i = 0; i < book.count; ++i) writer.Put(book.codes[i], book.lengths[i]);
      writer.Put(0, 3);  // the decoder looks ahead; the input may end right after a code word
      std::vector<uint8_t> input = writer.bytes;
      if (framed) {
        // A 4-byte length prefix, then a second packet that no look-ahead may reach.
        const uint32_t length = static_cast<uint32_t>(writer.bytes.size());
        input = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        input.insert(input.end(), writer.bytes.begin(), writer.bytes.end());
        input.insert(input.end(), {0x00, 0x00, 0x00, 0x01, 0xFF});
      }
      MemoryByteSource source(input);
      CBitStream bits(framed, 0);
      bits.SetSource(&source);
      HuffmanDecoder decoder(book);
      for (int i = 0; i < book.count; ++i) {
        ASSERT_EQ(decoder.Decode(bits), i) << (framed ? "framed" : "bytes");
      }
      if (framed) {
        EXPECT_EQ(source.Position(), writer.bytes.size() + 4) << "read into the next packet";
      }
    }
  }
}

TEST(AacTables, BandTablesEndAtTheWindowLength) {
  for (const SamplingRateInfo& rate : kSamplingRates) {
    EXPECT_EQ(rate.longOffsets[rate.longBands], 1024) << rate.sampleRate;
    EXPECT_EQ(rate.shortOffsets[rate.shortBands], 128) << rate.sampleRate;
    for (int b = 0; b < rate.longBands; ++b) EXPECT_LT(rate.longOffsets[b], rate.longOffsets[b + 1]);
    for (int b = 0; b < rate.shortBands; ++b) EXPECT_LT(rate.shortOffsets[b], rate.shortOffsets[b + 1]);
    EXPECT_LE(rate.tnsMaxBandsLong, rate.longBands);
    EXPECT_LE(rate.tnsMaxBandsShort, rate.shortBands);
  }
  EXPECT_EQ(SamplingFrequencyIndex(44100), 4);
  EXPECT_EQ(SamplingFrequencyIndex(44000), -1);
}

TEST(AacTables, WindowsMeetPublishedValuesAndPowerComplementarity) {
  const DecoderTables& t = DecoderTables::Get();
  // The long sine window starts 0.000767, 0.002301, 0.003835.
  EXPECT_NEAR(t.LongWindow(0)[0], 0.000767, 5e-7);
  EXPECT_NEAR(t.LongWindow(0)[1], 0.002301, 5e-7);
  EXPECT_NEAR(t.LongWindow(0)[2], 0.003835, 5e-7);
  // Perfect reconstruction needs w[n]^2 + w[N/2 - 1 - n]^2 = 1 for both shapes.
  for (int shape = 0; shape < 2; ++shape) {
    for (int n = 0; n < 1024; ++n)
      ASSERT_NEAR(std::pow(t.LongWindow(shape)[n], 2) + std::pow(t.LongWindow(shape)[1023 - n], 2), 1.0, 1e-6);
    for (int n = 0; n < 128; ++n)
      ASSERT_NEAR(std::pow(t.ShortWindow(shape)[n], 2) + std::pow(t.ShortWindow(shape)[127 - n], 2), 1.0, 1e-6);
  }
  EXPECT_FLOAT_EQ(t.Pow43(8), 16.0f);
  EXPECT_FLOAT_EQ(t.Gain(100), 1.0f);
  EXPECT_FLOAT_EQ(t.Gain(104), 2.0f);
}

// The fast transform against the defining sum.
TEST(AacTables, ImdctMatchesTheDefinition) {
  for (int n : {256, 2048}) {
    std::vector<float> spectrum(static_cast<size_t>(n / 2));
    for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] = static_cast<float>(std::sin(0.37 * k * k + 1.0) * 1000.0);
    std::vector<float> out(static_cast<size_t>(n));
    std::vector<float> work(static_cast<size_t>(n / 2));
    Imdct(n).Transform(spectrum.data(), out.data(), work.data());
    const double n0 = (n / 2.0 + 1.0) / 2.0;
    for (int i = 0; i < n; i += 7) {
      double x = 0.0;
      for (int k = 0; k < n / 2; ++k)
        x += spectrum[static_cast<size_t>(k)] * std::cos(2.0 * std::numbers::pi / n * (i + n0) * (k + 0.5));
      x *= 2.0 / n;
      ASSERT_NEAR(out[static_cast<size_t>(i)], x, 2e-3) << "N=" << n << " n=" << i;
    }
  }
}

}  // namespace

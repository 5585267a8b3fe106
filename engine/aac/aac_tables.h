#pragma once
// Constant tables of MPEG-2 AAC: Huffman codebooks, scale factor bands and band limits per
// sampling rate. Defined in aac_tables.cpp.
#include <cstdint>

namespace engine::aac {

constexpr int kSampleRateCount = 12;
constexpr int kMaxLongBands = 51;
constexpr int kMaxShortBands = 15;

// A Huffman codebook as code words (right-aligned) and their lengths, indexed by symbol.
struct HuffmanCodeList {
  const uint32_t* codes;
  const uint8_t* lengths;
  int count;
};

// Scale factor band layout and band limits of one sampling rate.
struct SamplingRateInfo {
  int sampleRate;
  int longBands;
  const uint16_t* longOffsets;  // longBands + 1 entries, the last one 1024
  int shortBands;
  const uint16_t* shortOffsets;  // shortBands + 1 entries, the last one 128
  int tnsMaxBandsLong;
  int tnsMaxBandsShort;
  int predictorMaxBands;
};

extern const SamplingRateInfo kSamplingRates[kSampleRateCount];
extern const HuffmanCodeList kScaleFactorCodebook;
// Spectrum codebooks 1 to 11, at index codebook - 1.
extern const HuffmanCodeList kSpectrumCodebooks[11];

// The sampling-frequency index of a rate, or -1 when the rate is not one of the twelve.
int SamplingFrequencyIndex(uint32_t sampleRate);

}  // namespace engine::aac

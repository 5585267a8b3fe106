#pragma once
// Numeric tables of ATSC A/52 used by the AC-3 core, and the tables derived from them once.
#include <bit>
#include <cstdint>

namespace ac3 {

constexpr int kBands = 50;       // bit-allocation bands
constexpr int kMaxBins = 256;    // transform coefficients per channel and block
constexpr int kMaxFrameWords = 1920;

extern const uint16_t kBitRateKbps[19];
extern const uint16_t kSampleRateHz[3];
extern const uint8_t kFullChannels[8];
extern const uint8_t kBandStart[kBands + 1];
extern const uint8_t kLogAdd[256];
extern const uint16_t kHearingThreshold[kBands][3];
extern const uint8_t kBapFromAddress[64];
extern const uint8_t kSlowDecay[4];
extern const uint8_t kFastDecay[4];
extern const uint16_t kSlowGain[4];
extern const uint16_t kDbPerBit[4];
extern const int16_t kFloor[8];
extern const uint16_t kFastGain[8];
extern const uint8_t kAsymmetricBits[16];
extern const uint8_t kRematrixBandStart[5];
extern const float kCentreMixLevel[4];
extern const float kSurroundMixLevel[4];
extern const float kLoRoCentreMixLevel[8];
extern const float kLoRoSurroundMixLevel[8];

// 2^-e for an exponent 0 to 24, built from its bits (the same value as ldexp(1, -e)): a loop
// over bins vectorises where a table look-up would not.
inline float ac3_exponent_scale(uint32_t e) { return std::bit_cast<float>((127u - e) << 23); }

// Frame length in 16-bit words for fscod 0..2 and frmsizecod 0..37; 0 for anything else.
int FrameWords(int fscod, int frmsizecod);

// Tables computed once at first use.
struct DerivedTables {
  uint8_t bandOfBin[kMaxBins];   // bit-allocation band of every coefficient
  float window[256];             // first half of the 512-point Kaiser-Bessel-derived window
  // Dequantised values of the symmetric classes, indexed by the coded group or value.
  float group3[32][3];           // bap 1: three 3-level mantissas in 5 bits
  float group5[128][3];          // bap 2: three 5-level mantissas in 7 bits
  float level7[8];               // bap 3
  float group11[128][2];         // bap 4: two 11-level mantissas in 7 bits
  float level15[16];             // bap 5
};
const DerivedTables& Derived();

}  // namespace ac3

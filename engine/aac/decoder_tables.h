#pragma once
// Tables the decoder derives once from the standard's constants: Huffman decoders, the
// expansion of spectrum code word indices into values, |q|^(4/3), band gains, windows and
// the two transforms. Built at first use and shared read-only by every decoder.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/aac/huffman_decoder.h"
#include "engine/aac/imdct.h"

namespace engine::aac {

struct SpectrumCodebook {
  // Most code words and the sign bits behind them span few bits: one entry per value of the next
  // kFastBits bits holds the bits taken (from bit 0) and the signed values (five bits each,
  // two's complement, from bit 5), or 0 where that needs more bits or an escape follows.
  static constexpr int kFastBits = 10;
  static constexpr int kFastLengthBits = 5;
  static constexpr int kFastValueBits = 5;

  int dimension = 0;     // values per code word: 4 for codebooks 1-4, 2 for 5-11
  bool isSigned = false;  // signed books carry their signs in the code word
  std::vector<std::array<int8_t, 4>> values;  // by code word index
  std::vector<uint32_t> fast;                 // kFastBits look-up
};

class DecoderTables {
 public:
  static constexpr int kMaxQuantised = 8191;

  static const DecoderTables& Get();

  const HuffmanDecoder& ScaleFactorDecoder() const { return m_scaleFactor; }
  const HuffmanDecoder& SpectrumDecoder(int codebook) const { return m_spectrumDecoders[codebook - 1]; }
  const SpectrumCodebook& Codebook(int codebook) const { return m_codebooks[codebook - 1]; }

  // |q|^(4/3) for 0 <= q <= kMaxQuantised.
  float Pow43(int q) const { return m_pow43[static_cast<size_t>(q)]; }
  // 2^(0.25 * (scaleFactor - 100)).
  float Gain(int scaleFactor) const;

  // Rising window halves by window shape (0 sine, 1 Kaiser-Bessel derived).
  const float* LongWindow(int shape) const { return shape ? m_kbdLong.data() : m_sineLong.data(); }
  const float* ShortWindow(int shape) const { return shape ? m_kbdShort.data() : m_sineShort.data(); }

  const Imdct& LongImdct() const { return m_longImdct; }
  const Imdct& ShortImdct() const { return m_shortImdct; }

 private:
  DecoderTables();

  HuffmanDecoder m_scaleFactor;
  std::vector<HuffmanDecoder> m_spectrumDecoders;
  SpectrumCodebook m_codebooks[11];
  std::vector<float> m_pow43;
  std::array<float, 256> m_gain{};
  std::array<float, 1024> m_sineLong{}, m_kbdLong{};
  std::array<float, 128> m_sineShort{}, m_kbdShort{};
  Imdct m_longImdct{2048};
  Imdct m_shortImdct{256};
};

// The rising half of a window of length n: sine, or Kaiser-Bessel derived with parameter alpha.
void MakeSineWindow(float* out, int n);
void MakeKbdWindow(float* out, int n, double alpha);

}  // namespace engine::aac

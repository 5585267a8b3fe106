#pragma once
// CBlock: one channel's data of one raw data block: section data, scale factors, pulse and
// TNS data and the spectrum; it dequantises, applies TNS and synthesises through the
// filterbank. CLongBlock covers the three long window sequences, CShortBlock eight short
// windows.
#include <cstdint>

#include "engine/aac/aac_exception.h"
#include "engine/aac/bit_stream.h"
#include "engine/aac/channel_info.h"

namespace engine::aac {

// The part of a channel that lives from block to block: the previous block's window shape
// and the second half of its windowed output.
struct COverlapState {
  int32_t windowShape = 0;
  float overlap[1024] = {};
};

struct CPulseData {
  bool present = false;
  int32_t numberPulse = 0;
  int32_t startSfb = 0;
  int32_t offset[4] = {};
  int32_t amplitude[4] = {};
};

struct CTnsData {
  struct Filter {
    int32_t length = 0;
    int32_t order = 0;
    bool downward = false;
    int32_t coefCompress = 0;
    int32_t coef[32] = {};
  };
  bool present = false;
  int32_t numFilters[8] = {};
  int32_t coefRes[8] = {};
  Filter filters[8][3];
};

class CBlock {
 public:
  class EUnimplemented : public CAacException {
   public:
    EUnimplemented() : CAacException(kAacUnimplemented, "Unimplemented Feature Used") {}
  };
  class EInvalidCodeBook : public CAacException {
   public:
    EInvalidCodeBook() : CAacException(kAacInvalidCodeBook, "Invalid Huffman Codebook") {}

   protected:
    explicit EInvalidCodeBook(const char* message) : CAacException(kAacInvalidCodeBook, message) {}
  };
  // Codebook 13 is MPEG-4's perceptual noise substitution, which MPEG-2 AAC does not have;
  // encoders write it into AAC-LC streams, so it is named for what it is.
  class ENoiseSubstitution : public EInvalidCodeBook {
   public:
    ENoiseSubstitution() : EInvalidCodeBook("AAC noise substitution (codebook 13) is not supported") {}
  };
  using EInvalidData = CChannelInfo::EInvalidData;

  static constexpr int kIntensityOutOfPhase = 14;
  static constexpr int kIntensityInPhase = 15;

  virtual ~CBlock() = default;

  // individual_channel_stream() after global_gain and ics_info().
  void Read(CBitStream& bits, const CChannelInfo& info, int globalGain);

  // Temporal noise shaping of the dequantised spectrum.
  void ApplyTns();
  // Transforms, windows and overlap-adds; writes output[i * interleave] for i < 1024.
  virtual void Synthesize(COverlapState& state, float* output, int interleave) = 0;

  // The spectrum: window w's lines start at w * 128 (short) or 0 (long).
  float* Spectrum() { return m_spectrum; }
  const float* Spectrum() const { return m_spectrum; }
  const CChannelInfo& Info() const { return *m_info; }
  int Codebook(int group, int band) const { return m_codebook[group][band]; }
  int ScaleFactor(int group, int band) const { return m_scaleFactor[group][band]; }

 protected:
  void ReadSectionData(CBitStream& bits);
  void ReadScaleFactors(CBitStream& bits, int globalGain);
  void ReadPulseData(CBitStream& bits);
  void ReadTnsData(CBitStream& bits);
  void ReadSpectralData(CBitStream& bits);
  void ApplyPulses();
  void Dequantise();
  // Clears the lines of every window that the sections leave uncoded (zero, intensity) or
  // that lie above max_sfb; the coded lines are all written by the decoding that follows.
  template <typename Line>
  void ZeroUncodedLines(Line* lines) const;

  const CChannelInfo* m_info = nullptr;
  CPulseData m_pulse;
  CTnsData m_tns;
  uint8_t m_codebook[8][64] = {};
  int32_t m_scaleFactor[8][64] = {};  // scale factor, or intensity position for bands 14 and 15
  int32_t m_quantised[1024] = {};
  float m_spectrum[1024] = {};
  // Transform output: 2048 samples of a long block or the accumulated short windows.
  float m_time[2048] = {};
  float m_work[1024];  // the long transform's work area
};

class CLongBlock : public CBlock {
 public:
  void Synthesize(COverlapState& state, float* output, int interleave) override;
};

class CShortBlock : public CBlock {
 public:
  void Synthesize(COverlapState& state, float* output, int interleave) override;
};

// Writes the overlap-added first half of `time` to the output and keeps the second half.
void OverlapAndOutput(const float* time, COverlapState& state, int windowShape, float* output, int interleave);

}  // namespace engine::aac

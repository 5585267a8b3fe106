#pragma once
// Reconstruction of a layer III granule from its decoded values: requantisation, stereo
// processing, reordering of short blocks and alias reduction (ISO/IEC 11172-3 2.4.3.4).
#include <cstdint>

#include "engine/mp3/mp3_side_info.h"

namespace engine::mp3 {

// What the reconstruction needs of the frame header.
struct FrameParams {
  unsigned versionIndex = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  unsigned sampleRateIndex = 0;
  unsigned channels = 0;
  unsigned mode = 0;
  unsigned modeExtension = 0;

  bool Mpeg1() const { return versionIndex == 0; }
  const uint16_t* LongBands() const;
  const uint16_t* ShortBands() const;
  // Long bands of a mixed block: 8 for MPEG-1, 6 otherwise.
  unsigned MixedLongBands() const { return Mpeg1() ? 8 : 6; }
  // Subbands covered by the long part of a mixed block: 4 for MPEG-2.5 at 8000 Hz, else 2.
  unsigned MixedLongSubbands() const { return versionIndex == 2 && sampleRateIndex == 2 ? 4 : 2; }
  bool MidSide() const { return channels == 2 && mode == 1 && (modeExtension & 2); }
  bool Intensity() const { return channels == 2 && mode == 1 && (modeExtension & 1); }
};

struct ScaleFactors {
  uint8_t longBand[22] = {};
  uint8_t shortBand[3][13] = {};
  // The intensity position that marks a band as not intensity coded.
  uint8_t illegalLong[22] = {};
  uint8_t illegalShort[13] = {};
};

// Notes the nonzero limit and the per-band counts of a channel's decoded values.
void NoteNonzeroBands(const FrameParams& frame, const int* values, GranuleChannel& g);

// Scales the decoded values of one channel into spectrum (16-bit scale).
void Requantize(const FrameParams& frame, const GranuleChannel& g, const ScaleFactors& sf,
                const int* values, float* spectrum);

// Mid/side and intensity stereo over both channels; afterwards both channels share the larger
// nonzero limits.
void ProcessStereo(const FrameParams& frame, GranuleChannel* g, const ScaleFactors& rightSf,
                   float (*spectrum)[576]);

// Regroups short-block lines from window order into frequency order.
void ReorderShortBlocks(const FrameParams& frame, const GranuleChannel& g, float* spectrum);

// The alias-reduction butterflies between subbands.
void ReduceAliasing(const FrameParams& frame, const GranuleChannel& g, float* spectrum);

}  // namespace engine::mp3

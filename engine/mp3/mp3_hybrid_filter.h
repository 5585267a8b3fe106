#pragma once
// The hybrid filter bank of layer III: IMDCT of each subband with the window of its block
// type, overlap-add with the previous granule and frequency inversion.
#include "engine/mp3/mp3_reconstruction.h"

namespace engine::mp3 {

class CMp3HybridFilter {
 public:
  // Long blocks run eight subbands side by side when wideVectors is set and the processor has
  // 8-float vectors (the synthesis's test), else four; both give the same samples.
  explicit CMp3HybridFilter(bool wideVectors = true);
  void Reset();
  // Turns one channel's 576 spectral lines into 18 slots of 32 subband samples.
  void Run(const FrameParams& frame, const GranuleChannel& g, unsigned channel, const float* spectrum,
           float (*slots)[32]);
  // Gives channel `to` the overlap of channel `from`, so that it continues from there.
  void CopyOverlap(unsigned from, unsigned to);

 private:
  bool m_wide;
  float m_overlap[2][18][32];  // [channel][sample][subband]
};

}  // namespace engine::mp3

#pragma once
// The hybrid filter bank of layer III: IMDCT of each subband with the window of its block
// type, overlap-add with the previous granule and frequency inversion.
#include "engine/mp3/mp3_reconstruction.h"
#include "engine/mp3/mp3_vector_width.h"

namespace engine::mp3 {

class CMp3HybridFilter {
 public:
  // Long blocks run as many subbands side by side as vectors of the widest supported width up to
  // vectorFloats hold (4, 8 or 16); every width gives the same samples.
  explicit CMp3HybridFilter(unsigned vectorFloats = WidestVectorFloats());
  void Reset();
  // Turns one channel's 576 spectral lines into 18 slots of 32 subband samples.
  void Run(const FrameParams& frame, const GranuleChannel& g, unsigned channel, const float* spectrum,
           float (*slots)[32]);
  // Gives channel `to` the overlap of channel `from`, so that it continues from there.
  void CopyOverlap(unsigned from, unsigned to);

 private:
  unsigned m_width;
  alignas(64) float m_overlap[2][18][32];  // [channel][sample][subband]
};

}  // namespace engine::mp3

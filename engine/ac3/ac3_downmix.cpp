// The routing and downmix matrix from the stream's channels to the output channels, with the
// per-channel gains (PCM scale, dynamic range, dialogue normalisation) folded in.
#include <cmath>
#include <cstring>

#include "engine/ac3/ac3_state.h"

namespace ac3 {

namespace {

constexpr float kMinus3dB = 0.70710678f;

// The centre and surround levels of a Lo/Ro mix. With the alternate bit stream syntax
// (bsid 6, A/52 Annex D) the 15 bits read as the first time code are the first extended bit
// stream information: xbsi1e, dmixmod (2), ltrtcmixlev (3), ltrtsurmixlev (3), lorocmixlev
// (3) and lorosurmixlev (3); when present, its Lo/Ro levels replace cmixlev and surmixlev.
void LoRoLevels(const Ac3Bsi& b, float* clev, float* slev) {
  if (b.bsid == 6 && b.timecod1e) {
    *clev = kLoRoCentreMixLevel[(b.timecod1 >> 3) & 7];
    *slev = kLoRoSurroundMixLevel[b.timecod1 & 7];
    return;
  }
  *clev = kCentreMixLevel[b.cmixlev];
  *slev = kSurroundMixLevel[b.surmixlev];
}

// Stereo (Lo/Ro) coefficients of every full-bandwidth channel in the stream's own order.
void StereoCoefficients(const Ac3State& s, float (*m)[6]) {
  const Ac3Bsi& b = s.bsi;
  float clev, slev;
  LoRoLevels(b, &clev, &slev);
  auto set = [m](int in, float left, float right) {
    m[in][0] = left;
    m[in][1] = right;
  };
  switch (b.acmod) {
    case 0:  // 1+1: the dual-mono mode picks or mixes the two programmes
      switch (s.dualMono) {
        case 0: set(0, 1, 0), set(1, 0, 1); break;
        case 1: set(0, 1, 1); break;
        case 2: set(1, 1, 1); break;
        default: set(0, 0.5f, 0.5f), set(1, 0.5f, 0.5f); break;
      }
      break;
    case 1: set(0, kMinus3dB, kMinus3dB); break;
    case 2: set(0, 1, 0), set(1, 0, 1); break;
    case 3: set(0, 1, 0), set(1, clev, clev), set(2, 0, 1); break;
    case 4: set(0, 1, 0), set(1, 0, 1), set(2, slev * kMinus3dB, slev * kMinus3dB); break;
    case 5: set(0, 1, 0), set(1, clev, clev), set(2, 0, 1), set(3, slev * kMinus3dB, slev * kMinus3dB); break;
    case 6: set(0, 1, 0), set(1, 0, 1), set(2, slev, 0), set(3, 0, slev); break;
    default: set(0, 1, 0), set(1, clev, clev), set(2, 0, 1), set(3, slev, 0), set(4, 0, slev); break;
  }
}

float ChannelGain(const Ac3State& s, int input) {
  bool second = s.bsi.acmod == 0 && input == 1;
  float gain = s.params.pcmScale * s.dynrng[second ? 1 : 0];
  if (s.compression != 0) {
    int dialnorm = second ? s.bsi.dialnorm2 : s.bsi.dialnorm;
    if (dialnorm == 0) dialnorm = 31;
    gain *= std::exp2(-(31 - dialnorm) / 6.0f);
  }
  return gain;
}

}  // namespace

void ac3_downmix_coefficients(Ac3State& s) {
  float m[6][6] = {};
  const int nch = s.bsi.fullChannels;
  if (s.params.downmixMatrix) {
    for (int in = 0; in < 6; ++in)
      for (int out = 0; out < 6; ++out) m[in][out] = s.params.downmixMatrix[in * 6 + out];
  } else {
    StereoCoefficients(s, m);
    if (s.outputChannels == 1) {
      // Mono: the sum of the stereo pair; a 1/0 stream's centre goes straight through.
      for (int in = 0; in < nch; ++in) m[in][0] = s.bsi.acmod == 1 ? 1.0f : m[in][0] + m[in][1], m[in][1] = 0;
    }
    // Keep every output within full scale when all its inputs are at full scale.
    for (int out = 0; out < s.outputChannels; ++out) {
      float sum = 0;
      for (int in = 0; in < nch; ++in) sum += std::fabs(m[in][out]);
      if (sum > 1.0f)
        for (int in = 0; in < nch; ++in) m[in][out] /= sum;
    }
  }
  // The inverse transform's own factor, -2, joins the gains here.
  for (int in = 0; in < 6; ++in) {
    float gain = in < nch ? -2.0f * ChannelGain(s, in) : 0.0f;
    for (int out = 0; out < 6; ++out) s.matrix[in][out] = m[in][out] * gain;
  }
}

}  // namespace ac3

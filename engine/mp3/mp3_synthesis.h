#pragma once
// The polyphase synthesis filter bank of ISO/IEC 11172-3: 32 subband samples per slot and
// channel become 32 PCM samples, written as interleaved signed 16-bit values.
#include <cstdint>

namespace engine::mp3 {

class CMp3Synthesis {
 public:
  CMp3Synthesis();
  void Reset();
  // rows[channel] holds 18 slots of 32 subband samples on the 16-bit scale. Returns the
  // output pointer advanced by 18 * 32 * channels samples.
  int16_t* Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels);

 private:
  void Matrix(const float* subbands, float* v);

  // Per channel the last 16 slots of 64 intermediate values, newest at m_offset, stored twice.
  float m_v[2][2048];
  unsigned m_offset = 0;
};

// Conversion of a synthesis sum to a 16-bit sample: clipped to +-32767, truncated toward zero.
inline int16_t ToPcm16(double sum) {
  if (sum >= 32767.0) return 32767;
  if (sum <= -32767.0) return -32767;
  return static_cast<int16_t>(sum);
}

}  // namespace engine::mp3

#pragma once
// The sample kernels of the format converter: change of sample type, two-to-one channel mixing,
// one-to-two duplication and frame repetition. Float samples are on the 16-bit scale (full scale
// +-32768). The families are chosen by source type code (0 unsigned 8-bit, 1 signed 8-bit,
// 3 signed 16-bit, 6 float).
//
// Flags: an integer sample x becomes (x - o) * 256 when eightBit is set (o = 128 when isUnsigned),
// else keeps its value. The destination is float when toFloat is set, else 16-bit: a float source,
// or fromFloat, rounds through FloatToShort; an integer source is stored directly (pairs through
// AverageShorts).
#include <cstdint>

namespace engine {

struct KernelFlags {
  bool fromFloat = false;
  bool toFloat = false;
  bool eightBit = false;
  bool isUnsigned = false;
};

// Nearest 16-bit value (halves away from zero), clipped to the 16-bit range; NaN gives 0.
// Written without branches, inline, so that loops over blocks of samples vectorise: clipping
// before the rounding gives the same values as clipping after it, and a NaN fails every
// comparison, so it is caught once, before the conversion to an integer.
inline int16_t FloatToShort(float x) {
  float c = x > 32767.0f ? 32767.0f : x;
  c = c < -32768.0f ? -32768.0f : c;
  c = c > 0.0f ? c + 0.5f : c - 0.5f;
  c = x == x ? c : 0.0f;
  return static_cast<int16_t>(static_cast<int32_t>(c));
}
// (a + b) / 2 by arithmetic shift, plus one when bits 0 and 4 of the sum are both set.
int16_t AverageShorts(int32_t a, int32_t b);

// One output sample per input sample; n samples read. False for an unsupported source type.
bool ConvertSamples(int32_t sourceType, const void* source, void* destination, uint32_t n, const KernelFlags& flags);
// One output sample per neighbouring pair of input samples; n samples written (2n read).
bool DownmixSamples(int32_t sourceType, const void* source, void* destination, uint32_t n, const KernelFlags& flags);
// Two equal output samples per input sample; n samples read (2n written).
bool UpmixSamples(int32_t sourceType, const void* source, void* destination, uint32_t n, const KernelFlags& flags);
// Each group of `group` samples of sampleBytes bytes is written `times` times, bytes unchanged;
// `frames` groups are read. False for a sample size other than 1, 2 or 4.
bool RepeatFrames(uint32_t sampleBytes, const void* source, void* destination, uint32_t frames, uint32_t group,
                  uint32_t times);

}  // namespace engine

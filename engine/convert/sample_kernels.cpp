#include "engine/convert/sample_kernels.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/audio_format.h"

namespace engine {

int16_t AverageShorts(int32_t a, int32_t b) {
  const int32_t s = a + b;
  const int32_t half = s >> 1;
  return static_cast<int16_t>((s & 0x11) == 0x11 ? half + 1 : half);
}

namespace {

// The integer value of a sample before any type change (8-bit samples scaled when asked).
template <typename In>
int32_t IntegerValue(In x, const KernelFlags& f) {
  const int32_t v = static_cast<int32_t>(x);
  if (!f.eightBit) return v;
  return (v - (f.isUnsigned ? 128 : 0)) * 256;
}

// A float source truncated to the 16-bit range, for the one case with neither float flag;
// branch-free like FloatToShort.
int16_t TruncateToShort(float x) {
  float c = x > 32767.0f ? 32767.0f : x;
  c = c < -32768.0f ? -32768.0f : c;
  c = x == x ? c : 0.0f;
  return static_cast<int16_t>(static_cast<int32_t>(c));
}

#if defined(__SSE2__)
// FloatToShort on four lanes, the same operations lane by lane: c - 0.5f is c + -0.5f exactly,
// and a NaN, which the clipping turns into a bound, is masked to 0 from the input.
inline __m128i FloatToShort4(__m128 x) {
  __m128 c = _mm_max_ps(_mm_min_ps(x, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
  const __m128 positive = _mm_cmpgt_ps(c, _mm_setzero_ps());
  const __m128 half = _mm_or_ps(_mm_and_ps(positive, _mm_set1_ps(0.5f)), _mm_andnot_ps(positive, _mm_set1_ps(-0.5f)));
  c = _mm_add_ps(c, half);
  return _mm_and_si128(_mm_cvttps_epi32(c), _mm_castps_si128(_mm_cmpord_ps(x, x)));
}
#endif

// The decoders' output path. Eight samples a step where the processor has SSE2: the values are
// in range before they are packed, so the saturating pack only narrows them.
void FloatsToShorts(const float* in, int16_t* out, uint32_t n) {
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i low = FloatToShort4(_mm_loadu_ps(in + i));
    const __m128i high = FloatToShort4(_mm_loadu_ps(in + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
#endif
  for (; i < n; ++i) out[i] = FloatToShort(in[i]);
}

template <typename In>
void Convert(const In* in, void* out, uint32_t n, const KernelFlags& f) {
  if (f.toFloat) {
    auto* o = static_cast<float*>(out);
    for (uint32_t i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<In, float>) o[i] = in[i];
      else o[i] = static_cast<float>(IntegerValue(in[i], f));
    }
    return;
  }
  auto* o = static_cast<int16_t*>(out);
  if constexpr (std::is_same_v<In, float>) {
    // The decoders' output path: one flag test per block, not per sample.
    if (f.fromFloat) {
      FloatsToShorts(in, o, n);
    } else {
      for (uint32_t i = 0; i < n; ++i) o[i] = TruncateToShort(in[i]);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t v = IntegerValue(in[i], f);
      o[i] = f.fromFloat ? FloatToShort(static_cast<float>(v)) : static_cast<int16_t>(v);
    }
  }
}

template <typename In>
void Downmix(const In* in, void* out, uint32_t n, const KernelFlags& f) {
  if (f.toFloat) {
    auto* o = static_cast<float*>(out);
    for (uint32_t i = 0; i < n; ++i) {
      float a, b;
      if constexpr (std::is_same_v<In, float>) {
        a = in[2 * i];
        b = in[2 * i + 1];
      } else {
        a = static_cast<float>(IntegerValue(in[2 * i], f));
        b = static_cast<float>(IntegerValue(in[2 * i + 1], f));
      }
      o[i] = (a + b) * 0.5f;
    }
    return;
  }
  auto* o = static_cast<int16_t*>(out);
  for (uint32_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<In, float>) {
      const float mean = (in[2 * i] + in[2 * i + 1]) * 0.5f;
      o[i] = f.fromFloat ? FloatToShort(mean) : TruncateToShort(mean);
    } else {
      const int32_t a = IntegerValue(in[2 * i], f);
      const int32_t b = IntegerValue(in[2 * i + 1], f);
      o[i] = f.fromFloat ? FloatToShort((static_cast<float>(a) + static_cast<float>(b)) * 0.5f) : AverageShorts(a, b);
    }
  }
}

template <typename In>
void Upmix(const In* in, void* out, uint32_t n, const KernelFlags& f) {
  if (f.toFloat) {
    auto* o = static_cast<float*>(out);
    for (uint32_t i = 0; i < n; ++i) {
      float v;
      if constexpr (std::is_same_v<In, float>) v = in[i];
      else v = static_cast<float>(IntegerValue(in[i], f));
      o[2 * i] = o[2 * i + 1] = v;
    }
    return;
  }
  auto* o = static_cast<int16_t*>(out);
  for (uint32_t i = 0; i < n; ++i) {
    int16_t v;
    if constexpr (std::is_same_v<In, float>) {
      v = f.fromFloat ? FloatToShort(in[i]) : TruncateToShort(in[i]);
    } else {
      const int32_t x = IntegerValue(in[i], f);
      v = f.fromFloat ? FloatToShort(static_cast<float>(x)) : static_cast<int16_t>(x);
    }
    o[2 * i] = o[2 * i + 1] = v;
  }
}

// Calls kernel<In> for the C++ type of a source type code.
template <template <typename> class Kernel>
bool Dispatch(int32_t type, const void* in, void* out, uint32_t n, const KernelFlags& f) {
  switch (type) {
    case SAMPLE_U8: Kernel<uint8_t>::Run(static_cast<const uint8_t*>(in), out, n, f); return true;
    case SAMPLE_S8: Kernel<int8_t>::Run(static_cast<const int8_t*>(in), out, n, f); return true;
    case SAMPLE_S16: Kernel<int16_t>::Run(static_cast<const int16_t*>(in), out, n, f); return true;
    case SAMPLE_FLOAT: Kernel<float>::Run(static_cast<const float*>(in), out, n, f); return true;
    default: return false;
  }
}

template <typename In> struct ConvertKernel { static void Run(const In* i, void* o, uint32_t n, const KernelFlags& f) { Convert(i, o, n, f); } };
template <typename In> struct DownmixKernel { static void Run(const In* i, void* o, uint32_t n, const KernelFlags& f) { Downmix(i, o, n, f); } };
template <typename In> struct UpmixKernel { static void Run(const In* i, void* o, uint32_t n, const KernelFlags& f) { Upmix(i, o, n, f); } };

}  // namespace

bool ConvertSamples(int32_t type, const void* source, void* destination, uint32_t n, const KernelFlags& flags) {
  return Dispatch<ConvertKernel>(type, source, destination, n, flags);
}

bool DownmixSamples(int32_t type, const void* source, void* destination, uint32_t n, const KernelFlags& flags) {
  return Dispatch<DownmixKernel>(type, source, destination, n, flags);
}

bool UpmixSamples(int32_t type, const void* source, void* destination, uint32_t n, const KernelFlags& flags) {
  return Dispatch<UpmixKernel>(type, source, destination, n, flags);
}

bool RepeatFrames(uint32_t sampleBytes, const void* source, void* destination, uint32_t frames, uint32_t group,
                  uint32_t times) {
  if (sampleBytes != 1 && sampleBytes != 2 && sampleBytes != 4) return false;
  const size_t frameBytes = size_t{sampleBytes} * group;
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  // Backwards, so that the kernel may run in place when the destination starts at the source.
  for (uint32_t f = frames; f-- > 0;) {
    for (uint32_t t = times; t-- > 0;) std::memmove(out + (size_t{f} * times + t) * frameBytes, in + f * frameBytes, frameBytes);
  }
  return true;
}

}  // namespace engine

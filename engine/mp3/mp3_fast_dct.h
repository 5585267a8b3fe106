#pragma once
// Fast DCT-II kernels shared by the synthesis filter bank (32 points) and the IMDCT (18).
// X[m] = sum_k s[k] cos(pi m (2k + 1) / (2N)), split recursively into even and odd halves
// down to 9 or 2 points.
#include <cmath>
#include <cstring>
#include <utility>

namespace engine::mp3 {

namespace fast_dct {

constexpr double kPi = 3.14159265358979323846;

// 2 cos(pi (2k + 1) / (2N)), k < N / 2: the factors of the odd half of an N-point DCT-II.
template <int N>
struct OddFactors {
  float value[N / 2];
  OddFactors() {
    for (int k = 0; k < N / 2; ++k) value[k] = static_cast<float>(2 * std::cos(kPi * (2 * k + 1) / (2 * N)));
  }
};

template <int N>
const float* Factors() {
  static const OddFactors<N> factors;
  return factors.value;
}

// cos(pi m (2k + 1) / 18) for the 9-point base case, k = 0..4 (the middle input is k = 4).
struct Nine {
  float cosine[9][5];
  Nine() {
    for (int m = 0; m < 9; ++m)
      for (int k = 0; k < 5; ++k) cosine[m][k] = static_cast<float>(std::cos(kPi * m * (2 * k + 1) / 18));
  }
};

inline const Nine& NineTable() {
  static const Nine table;
  return table;
}

}  // namespace fast_dct

// Four lanes computed side by side (four slots of the synthesis, four subbands of the IMDCT):
// the compiler maps these onto the machine's vector registers, or onto scalars where it has none.
using Float4 = float __attribute__((vector_size(16)));

// Four floats from memory of any alignment, and back.
inline Float4 Load4(const float* p) {
  Float4 value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
inline void Store4(float* p, Float4 value) { std::memcpy(p, &value, sizeof(value)); }

// The block helpers take wider vectors (8 and 16 floats) only when inlined into a function built
// for AVX or AVX-512, so no call passes one between functions of different instruction sets.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace fast_dct {

// Index of element i of a shuffle of two vectors a and b of `lanes` floats that works on each block
// of four on its own: 0 interleaves the low halves of the blocks, 1 their high halves, 2 joins their
// low halves, 3 their high halves; 4 (kBackwardsAcross) gives {a[0], b[3], b[2], b[1]}, four values
// of a run read backwards across two vectors.
constexpr int BlockShuffleIndex(int pattern, int i, int lanes) {
  const int base = i / 4 * 4, e = i % 4;
  if (pattern == 4) return e == 0 ? base : lanes + base + 4 - e;
  const int fromB = pattern < 2 ? (e & 1) : (e >> 1);
  const int element = pattern == 0 ? e >> 1 : pattern == 1 ? 2 + (e >> 1) : pattern == 2 ? (e & 1) : 2 + (e & 1);
  return (fromB ? lanes : 0) + base + element;
}

template <int kPattern, typename Wide, size_t... kI>
[[gnu::always_inline]] inline Wide ShuffleBlocks(Wide a, Wide b, std::index_sequence<kI...>) {
  constexpr int kLanes = sizeof(Wide) / sizeof(float);
  return __builtin_shufflevector(a, b, BlockShuffleIndex(kPattern, static_cast<int>(kI), kLanes)...);
}

template <int kPattern, typename Wide>
[[gnu::always_inline]] inline Wide ShuffleBlocks(Wide a, Wide b) {
  return ShuffleBlocks<kPattern>(a, b, std::make_index_sequence<sizeof(Wide) / sizeof(float)>());
}

}  // namespace fast_dct

constexpr int kBackwardsAcross = 4;
using fast_dct::ShuffleBlocks;

// In each block of four floats on its own, rows r0..r3 become the columns: one 4 x 4 transpose
// for Float4, two or four side by side for wider vectors.
template <typename Wide>
[[gnu::always_inline]] inline void TransposeBlocks(Wide& r0, Wide& r1, Wide& r2, Wide& r3) {
  const Wide t0 = ShuffleBlocks<0>(r0, r1), t1 = ShuffleBlocks<0>(r2, r3);
  const Wide t2 = ShuffleBlocks<1>(r0, r1), t3 = ShuffleBlocks<1>(r2, r3);
  r0 = ShuffleBlocks<2>(t0, t1);
  r1 = ShuffleBlocks<3>(t0, t1);
  r2 = ShuffleBlocks<2>(t2, t3);
  r3 = ShuffleBlocks<3>(t2, t3);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

inline void Transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) { TransposeBlocks(r0, r1, r2, r3); }

// The four values in reverse order.
inline Float4 Reverse4(Float4 x) { return __builtin_shufflevector(x, x, 3, 2, 1, 0); }

// Value is float or Float4; the factors are shared by every lane.
template <int N, typename Value = float>
[[gnu::always_inline]] inline void Dct2(const Value* s, Value* x) {
  if constexpr (N == 2) {
    x[0] = s[0] + s[1];
    x[1] = (s[0] - s[1]) * 0.70710678118654752f;
  } else if constexpr (N == 9) {
    // Inputs folded about the middle: even outputs see the sums, odd ones the differences
    // (the middle input drops out of the odd outputs).
    const auto& c = fast_dct::NineTable().cosine;
    Value sums[5], differences[4];
    for (int k = 0; k < 4; ++k) {
      sums[k] = s[k] + s[8 - k];
      differences[k] = s[k] - s[8 - k];
    }
    sums[4] = s[4];
    for (int m = 0; m < 9; m += 2) {
      Value acc = sums[0] * c[m][0];
      for (int k = 1; k < 5; ++k) acc += sums[k] * c[m][k];
      x[m] = acc;
    }
    for (int m = 1; m < 9; m += 2) {
      Value acc = differences[0] * c[m][0];
      for (int k = 1; k < 4; ++k) acc += differences[k] * c[m][k];
      x[m] = acc;
    }
  } else {
    // Even outputs: the N/2-point DCT of s[k] + s[N-1-k]. Odd ones: from the N/2-point DCT c
    // of (s[k] - s[N-1-k]) 2 cos(pi (2k + 1) / (2N)): X[1] = c[0] / 2, X[2r+1] = c[r] - X[2r-1].
    constexpr int kHalf = N / 2;
    const float* factors = fast_dct::Factors<N>();
    Value sums[kHalf], differences[kHalf], even[kHalf], odd[kHalf];
    for (int k = 0; k < kHalf; ++k) {
      sums[k] = s[k] + s[N - 1 - k];
      differences[k] = (s[k] - s[N - 1 - k]) * factors[k];
    }
    Dct2<kHalf>(sums, even);
    Dct2<kHalf>(differences, odd);
    Value previous = odd[0] * 0.5f;
    x[0] = even[0];
    x[1] = previous;
    for (int r = 1; r < kHalf; ++r) {
      x[2 * r] = even[r];
      previous = odd[r] - previous;
      x[2 * r + 1] = previous;
    }
  }
}

}  // namespace engine::mp3

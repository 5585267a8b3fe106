#pragma once
// Fast DCT-II kernels shared by the synthesis filter bank (32 points) and the IMDCT (18).
// X[m] = sum_k s[k] cos(pi m (2k + 1) / (2N)), split recursively into even and odd halves
// down to 9 or 2 points.
#include <cmath>
#include <cstring>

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

// Rows r0..r3 become the columns.
inline void Transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const Float4 t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const Float4 t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const Float4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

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

/*
 * Runs the SHA-1 compression function over whole 64-byte blocks, updating the five-word state in
 * place. SHA1CompressBlocks takes the x86-64 SHA instruction path when CPUID reports SHA, SSE4.1
 * and SSSE3, and otherwise the portable path; the check runs once and is kept in a static. The
 * portable path does the 80 steps as four round groups over a 16-word circular schedule.
 */
#include "crypto/sha1_blocks.h"

#include "crypto/toolkit_memory.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace crypto {

namespace {

// Called only with n of 1, 5 and 30, so neither shift reaches 32.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadBE(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// FIPS 180-1, 7: the four round functions and their constants, on a 16-word circular schedule.
template <int Round>
inline void Step(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t w) {
  uint32_t f, k;
  if constexpr (Round == 0) {
    // Round 0 selects bits of c or d by b; rounds 1 and 3 take the parity, round 2 the majority.
    f = d ^ (b & (c ^ d));
    k = 0x5a827999;
  } else if constexpr (Round == 1) {
    f = b ^ c ^ d;
    k = 0x6ed9eba1;
  } else if constexpr (Round == 2) {
    f = (b & c) | (d & (b | c));
    k = 0x8f1bbcdc;
  } else {
    f = b ^ c ^ d;
    k = 0xca62c1d6;
  }
  // Only e and b change; the caller rotates which variable plays each role instead of moving
  // values.
  e += Rotl(a, 5) + f + k + w;
  b = Rotl(b, 30);
}

template <int Round>
inline void TwentySteps(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t w[16],
                        int first, const unsigned char* block) {
  // Four passes of five steps; after five role rotations each variable is back in its own role, so
  // the loop body repeats unchanged.
  for (int t = first; t < first + 20; t += 5) {
    auto word = [&](int i) {
      if (i < 16) {
        w[i] = LoadBE(block + 4 * i);
      } else {
        // w[i & 15] still holds word i - 16 when read here; at i = 16 the inputs are slots 13, 8,
        // 2 and 0.
        w[i & 15] = Rotl(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
      }
      return w[i & 15];
    };
    Step<Round>(a, b, c, d, e, word(t));
    Step<Round>(e, a, b, c, d, word(t + 1));
    Step<Round>(d, e, a, b, c, word(t + 2));
    Step<Round>(c, d, e, a, b, word(t + 3));
    Step<Round>(b, c, d, e, a, word(t + 4));
  }
}

#if defined(__x86_64__)
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(uint32_t state[5],
                                                                              const unsigned char* blocks,
                                                                              uint32_t count) {
  // Reverses all 16 bytes of each load, turning four big-endian words into native words in
  // reversed order, as the SHA instructions expect.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // Shuffle 0x1b reverses the lane order so A sits in the top lane; E goes alone into the top lane
  // of e0.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (uint32_t n = 0; n < count; ++n, blocks += 64) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e0;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
    // Each group of four rounds takes the next four schedule words; E for the group comes from
    // the A of four rounds earlier.
    __m128i e = _mm_add_epi32(e0, m[0]);
    __m128i previous = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
// One group of four rounds. Groups 1 to 3 take message words as loaded; later groups derive the
// next four schedule words with msg1, the xor and msg2 and store them back into m. nexte turns the
// A from the previous group into the E for this one.
#define TAVORO_SHA1_GROUP(g, func)                                                                  \
  {                                                                                                 \
    __m128i w;                                                                                      \
    if ((g) < 4) {                                                                                  \
      w = m[(g) & 3];                                                                               \
    } else {                                                                                        \
      w = _mm_sha1msg1_epu32(m[(g) & 3], m[((g) + 1) & 3]);                                         \
      w = _mm_xor_si128(w, m[((g) + 2) & 3]);                                                       \
      w = _mm_sha1msg2_epu32(w, m[((g) + 3) & 3]);                                                  \
      m[(g) & 3] = w;                                                                               \
    }                                                                                               \
    e = _mm_sha1nexte_epu32(previous, w);                                                           \
    previous = abcd;                                                                                \
    abcd = _mm_sha1rnds4_epu32(abcd, e, func);                                                      \
  }
    // Group g uses round function g / 5: groups 0 to 4 use 0, 5 to 9 use 1, 10 to 14 use 2, 15 to
    // 19 use 3.
    TAVORO_SHA1_GROUP(1, 0) TAVORO_SHA1_GROUP(2, 0) TAVORO_SHA1_GROUP(3, 0) TAVORO_SHA1_GROUP(4, 0)
    TAVORO_SHA1_GROUP(5, 1) TAVORO_SHA1_GROUP(6, 1) TAVORO_SHA1_GROUP(7, 1) TAVORO_SHA1_GROUP(8, 1)
    TAVORO_SHA1_GROUP(9, 1) TAVORO_SHA1_GROUP(10, 2) TAVORO_SHA1_GROUP(11, 2) TAVORO_SHA1_GROUP(12, 2)
    TAVORO_SHA1_GROUP(13, 2) TAVORO_SHA1_GROUP(14, 2) TAVORO_SHA1_GROUP(15, 3) TAVORO_SHA1_GROUP(16, 3)
    TAVORO_SHA1_GROUP(17, 3) TAVORO_SHA1_GROUP(18, 3) TAVORO_SHA1_GROUP(19, 3)
#undef TAVORO_SHA1_GROUP
    e0 = _mm_sha1nexte_epu32(previous, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  // Reverses the lanes back to state order; E is taken from the top lane.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1b));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

bool ProcessorHasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Leaf 7 subleaf 0 reports SHA in EBX bit 29; leaf 1 reports SSE4.1 and SSSE3 in ECX bits 19 and
  // 9.
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool sha = (b & (1u << 29)) != 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool sse41 = (c & (1u << 19)) != 0;
  const bool ssse3 = (c & (1u << 9)) != 0;
  return sha && sse41 && ssse3;
}
#else
bool ProcessorHasShaInstructions() { return false; }
#endif

}  // namespace

void SHA1CompressBlocksPortable(uint32_t state[5], const unsigned char* blocks, uint32_t count) {
  uint32_t w[16];
  for (uint32_t n = 0; n < count; ++n, blocks += 64) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    TwentySteps<0>(a, b, c, d, e, w, 0, blocks);
    TwentySteps<1>(a, b, c, d, e, w, 20, blocks);
    TwentySteps<2>(a, b, c, d, e, w, 40, blocks);
    TwentySteps<3>(a, b, c, d, e, w, 60, blocks);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
  // The schedule holds message words, so it is wiped after the last block.
  SecureZero(w, sizeof w);
}

bool SHA1UsesProcessorInstructions() {
  // Initialised once on the first call; later calls reuse the result.
  static const bool available = ProcessorHasShaInstructions();
  return available;
}

void SHA1CompressBlocks(uint32_t state[5], const unsigned char* blocks, uint32_t count) {
#if defined(__x86_64__)
  if (SHA1UsesProcessorInstructions()) {
    CompressWithShaInstructions(state, blocks, count);
    return;
  }
#endif
  SHA1CompressBlocksPortable(state, blocks, count);
}

}  // namespace crypto

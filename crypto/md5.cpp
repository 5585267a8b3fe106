/*
 * Computes MD5 digests on a caller-owned MD5Context. MD5Update adds the input length in bits to a
 * 64-bit counter split over two words, then passes the bytes to FeedBlocks, which collects 64-byte
 * blocks in the context buffer and runs Compress on each full one. The buffered byte count is not
 * stored; it is read back from the low bit counter. MD5Final appends the padding and the bit
 * length through MD5Update itself, so the same buffering handles them. It then writes the four
 * state words little-endian and zeroes and reinitialises the context.
 */
#include "crypto/md5.h"

#include "crypto/block_feeder.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {

// Callers pass shifts from kShift (4 to 23), so 32 - n stays inside 1..31 and both shifts are
// defined.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadLE(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// RFC 1321, section 3.4: the sines table T and the per-step shifts.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void Compress(uint32_t state[4], const unsigned char* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // There are 64 steps in four rounds of 16, and the round picks both the mixing function and the
  // message word order. For example, step 17 is in round 1 and uses k = (5*17+1) & 15 = 6.
  for (int i = 0; i < 64; ++i) {
    const int round = i >> 4;
    uint32_t f;
    int k;
    switch (round) {
      case 0: f = (b & c) | (~b & d); k = i; break;
      case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) & 15; break;
      case 2: f = b ^ c ^ d; k = (3 * i + 5) & 15; break;
      default: f = c ^ (b | ~d); k = (7 * i) & 15; break;
    }
    // Each step rotates the four registers: the new b is b plus the rotated sum, and a, d and c
    // each take the next one's old value.
    const uint32_t rotated = Rotl(a + f + x[k] + kT[i], kShift[round][i & 3]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  // The block's result is added to the incoming state, not substituted for it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  // x holds message words and is cleared before returning.
  SecureZero(x, sizeof x);
}

}  // namespace

void MD5Init(MD5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->countLow = 0;
  context->countHigh = 0;
}

void MD5Update(MD5Context* context, const unsigned char* in, uint32_t inLen) {
  // This must be read before the counter grows: bits divided by 8 gives bytes, and & 63 gives the
  // position within the current block.
  const uint32_t buffered = (context->countLow >> 3) & 63;
  const uint32_t bitsLow = inLen << 3;
  context->countLow += bitsLow;
  // A low word that ends up smaller than what was added has wrapped, so one is carried into the
  // high word.
  if (context->countLow < bitsLow) ++context->countHigh;
  // inLen >> 29 supplies the high bits of inLen * 8 that the 32-bit shift above dropped.
  context->countHigh += inLen >> 29;

  FeedBlocks<64>(context->buffer, buffered, in, inLen, [context](const unsigned char* blocks, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) Compress(context->state, blocks + 64 * n);
  });
}

void MD5Final(MD5Context* context, unsigned char out[16]) {
  unsigned char length[8];
  // The length is captured before padding, since the padding passes through MD5Update and advances
  // the counter.
  StoreLE(length, context->countLow);
  StoreLE(length + 4, context->countHigh);
  // Only the first byte is 0x80; aggregate initialisation makes the other 63 zero.
  static constexpr unsigned char kPadding[64] = {0x80};
  const uint32_t buffered = (context->countLow >> 3) & 63;
  // The pad brings the buffer to 56 bytes so the 8-byte length completes a block. Buffered 10
  // gives 46; buffered 56 gives 120 - 56 = 64, a whole extra block.
  const uint32_t padLen = buffered < 56 ? 56 - buffered : 120 - buffered;
  MD5Update(context, kPadding, padLen);
  MD5Update(context, length, 8);
  for (int i = 0; i < 4; ++i) StoreLE(out + 4 * i, context->state[i]);
  SecureZero(context, sizeof *context);
  MD5Init(context);
}

}  // namespace crypto

/*
 * Computes SHA-1 over data given in pieces. Update adds to a 64-bit byte count and hands whole
 * 64-byte blocks to the compression function, keeping the rest in the context buffer; Final pads,
 * appends the bit length and writes the digest.
 */
#include "crypto/sha1.h"

#include "crypto/block_feeder.h"
#include "crypto/sha1_blocks.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {
inline void StoreBE(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
}  // namespace

void SHA1Init(SHA1Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->state[4] = 0xc3d2e1f0;
  context->countHigh = 0;
  context->countLow = 0;
}

void SHA1Update(SHA1Context* context, const unsigned char* in, uint32_t inLen) {
  const uint32_t buffered = context->countLow & 63;
  context->countLow += inLen;
  // Carry into the high word when the low word wraps.
  if (context->countLow < inLen) ++context->countHigh;

  FeedBlocks<64>(context->buffer, buffered, in, inLen, [context](const unsigned char* blocks, uint32_t count) {
    SHA1CompressBlocks(context->state, blocks, count);
  });
}

void SHA1Final(SHA1Context* context, unsigned char out[20]) {
  unsigned char length[8];
  // The bit length is the byte count times 8 as a 64-bit big-endian number; the low word's top
  // three bits move into the high word.
  StoreBE(length, (context->countHigh << 3) | (context->countLow >> 29));
  StoreBE(length + 4, context->countLow << 3);
  static constexpr unsigned char kPadding[64] = {0x80};
  const uint32_t buffered = context->countLow & 63;
  // Padding ends 8 bytes short of a block boundary: 55 buffered bytes take 1 pad byte, 56 take 64.
  const uint32_t padLen = buffered < 56 ? 56 - buffered : 120 - buffered;
  SHA1Update(context, kPadding, padLen);
  SHA1Update(context, length, 8);
  for (int i = 0; i < 5; ++i) StoreBE(out + 4 * i, context->state[i]);
  SecureZero(context, sizeof *context);
  SHA1Init(context);
}

}  // namespace crypto

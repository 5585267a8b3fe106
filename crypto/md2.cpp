/*
 * Computes MD2 digests on a caller-owned MD2Context. MD2Init zeroes the record. MD2Update hands
 * input to FeedBlocks, which gathers 16-byte blocks in the context buffer and passes each complete
 * run to Transform. MD2Final pads the message, appends the running checksum as one more block and
 * copies out the state. Transform changes both the state and the checksum, so blocks must reach it
 * in message order, and calls must go Init, Updates, then Final, which leaves the context
 * reinitialised.
 */
#include "crypto/md2.h"

#include "crypto/block_feeder.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {

// RFC 1319, 3.2: the permutation S of 0..255 built from the digits of pi.
constexpr unsigned char kS[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

// Mixes one block into the state in a 48-byte work area holding state, block and their XOR. It
// runs 18 passes in which each byte's substituted value chooses the next kS lookup. It then folds
// the block into the checksum, chaining byte to byte.
void Transform(MD2Context* context, const unsigned char* block) {
  unsigned char x[48];
  ToolkitMemcpy(x, context->state, 16);
  ToolkitMemcpy(x + 16, block, 16);
  for (int i = 0; i < 16; ++i) x[32 + i] = static_cast<unsigned char>(context->state[i] ^ block[i]);
  unsigned t = 0;
  for (int round = 0; round < 18; ++round) {
    for (int k = 0; k < 48; ++k) {
      x[k] ^= kS[t];
      t = x[k];
    }
    // After each pass t advances by the pass number, kept to one byte so it stays a valid index
    // into kS.
    t = (t + static_cast<unsigned>(round)) & 0xff;
  }
  ToolkitMemcpy(context->state, x, 16);
  // The checksum chain starts from the last checksum byte left by the previous block.
  unsigned char l = context->checksum[15];
  for (int i = 0; i < 16; ++i) {
    context->checksum[i] ^= kS[block[i] ^ l];
    l = context->checksum[i];
  }
  // x holds state and message bytes, so it is cleared before returning.
  SecureZero(x, sizeof x);
}

}  // namespace

// A zeroed record is the starting state for state, checksum and count alike.
void MD2Init(MD2Context* context) { ToolkitMemset(context, 0, sizeof *context); }

void MD2Update(MD2Context* context, const unsigned char* in, uint32_t inLen) {
  FeedBlocks<16>(context->buffer, context->count, in, inLen, [context](const unsigned char* blocks, uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) Transform(context, blocks + 16 * n);
  });
  // Only the remainder after whole blocks is kept. For example, 5 buffered bytes plus 30 new ones
  // make 35, so two blocks are transformed and 3 bytes stay buffered.
  context->count = (context->count + inLen) % 16;
}

void MD2Final(MD2Context* context, unsigned char out[16]) {
  unsigned char padding[16];
  // count is 0..15, so the pad is 1 to 16 bytes, each equal to the pad length: 3 buffered bytes
  // give 13 bytes of value 13, and 0 buffered bytes give a full block of 16s.
  const uint32_t n = 16 - context->count;
  ToolkitMemset(padding, static_cast<int>(n), n);
  MD2Update(context, padding, n);
  unsigned char checksum[16];
  // The checksum is copied first because the MD2Update that appends it runs Transform, which keeps
  // changing context->checksum.
  ToolkitMemcpy(checksum, context->checksum, 16);
  MD2Update(context, checksum, 16);
  ToolkitMemcpy(out, context->state, 16);
  SecureZero(checksum, sizeof checksum);
  // Resetting lets the same context start a new digest.
  MD2Init(context);
}

}  // namespace crypto

/*
 * Builds and checks PKCS #1 v1.5 blocks in place. Frame moves an n-byte message from the front of
 * a k-byte block to its end and writes the two header bytes and the separator. The two pad
 * functions fill the gap with FF bytes or with non-zero random bytes. The unpad functions only
 * check the framing and return a pointer into the block; enforcing a minimum padding length is
 * left to the caller.
 */
#include "crypto/pkcs1_block.h"

#include "crypto/operation_families.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Moves the message to the end of the block and writes 00 <type> ... 00 before it; returns the
// number of padding bytes between them.
uint32_t Frame(unsigned char* block, uint32_t k, uint32_t n, unsigned char type) {
  // The move comes first: the header bytes and the separator at index k-n-1 all lie before the
  // message's new position. Example: k 16, n 5 moves the message to 11..15, leaves padding 2..9
  // and puts 00 at 10.
  ToolkitMemmove(block + (k - n), block, n);
  const uint32_t padding = k - n - 3;
  block[0] = 0x00;
  block[1] = type;
  block[2 + padding] = 0x00;
  return padding;
}

}  // namespace

int PadBlockType1(unsigned char* block, uint32_t k, uint32_t n) {
  // k < 3 is tested first so that k - 3 cannot wrap below zero.
  if (k < 3 || n > k - 3) return kErrInputLength;
  const uint32_t padding = Frame(block, k, n, 0x01);
  ToolkitMemset(block + 2, 0xFF, padding);
  return kOk;
}

int PadBlockType2(unsigned char* block, uint32_t k, uint32_t n, AlgorithmObject* random,
                  const SurrenderContext* surrender) {
  if (k < 3 || n > k - 3) return kErrInputLength;
  if (random == nullptr) return kErrRandomObject;
  // Draw the padding before moving anything, so that a failing generator leaves the message as it was.
  const uint32_t padding = k - n - 3;
  unsigned char* scratch = static_cast<unsigned char*>(ToolkitMalloc(padding));
  if (scratch == nullptr) return kErrNoMemory;
  int status = kOk;
  // Each byte is redrawn until it is non-zero, because a zero inside the padding would be taken as
  // the separator when unpadding.
  for (uint32_t i = 0; i < padding && status == kOk; ++i) {
    do {
      status = GenerateRandomBytes(random, &scratch[i], 1, surrender);
    } while (status == kOk && scratch[i] == 0);
  }
  if (status == kOk) {
    Frame(block, k, n, 0x02);
    ToolkitMemcpy(block + 2, scratch, padding);
  }
  ZeroAndFree(scratch, padding);
  return status;
}

int UnpadBlockType1(const unsigned char* block, uint32_t k, const unsigned char** message, uint32_t* messageLen) {
  if (k < 3 || block[0] != 0x00 || block[1] != 0x01) return kErrData;
  uint32_t at = 2;
  while (at < k && block[at] == 0xFF) ++at;
  if (at == k || block[at] != 0x00) return kErrData;
  ++at;
  *message = block + at;
  *messageLen = k - at;
  return kOk;
}

int UnpadBlockType2(const unsigned char* block, uint32_t k, const unsigned char** message, uint32_t* messageLen) {
  if (k < 3 || block[0] != 0x00 || block[1] != 0x02) return kErrData;
  uint32_t at = 2;
  while (at < k && block[at] != 0x00) ++at;
  if (at == k) return kErrData;
  ++at;
  *message = block + at;
  *messageLen = k - at;
  return kOk;
}

}  // namespace crypto

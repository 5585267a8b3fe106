#pragma once
// PKCS #1 v1.5 block formatting. A block of k bytes carries a message of n bytes at its end:
//   type 1 (signatures):  00 01 FF..FF 00 message
//   type 2 (encryption):  00 02 <non-zero random bytes> 00 message
// The pads work in place: the message sits in the first n bytes of the block on entry.
#include <cstdint>

#include "crypto/surrender.h"

namespace crypto {

struct AlgorithmObject;

// 525 when k < n + 3.
int PadBlockType1(unsigned char* block, uint32_t k, uint32_t n);
// Random bytes are drawn one at a time from `random` and drawn again while zero; 539 for a null
// or invalid random object, 538 for one never initialised.
int PadBlockType2(unsigned char* block, uint32_t k, uint32_t n, AlgorithmObject* random,
                  const SurrenderContext* surrender);

// On success *message points into the block and *messageLen holds its length; 524 for a block
// that does not have the form. Type 1 accepts only FF padding bytes.
int UnpadBlockType1(const unsigned char* block, uint32_t k, const unsigned char** message, uint32_t* messageLen);
int UnpadBlockType2(const unsigned char* block, uint32_t k, const unsigned char** message, uint32_t* messageLen);

}  // namespace crypto

/*
 * Implements DES in CBC mode behind the cipher method slots, with one table per direction sharing
 * one context layout. Init builds the key schedule for the direction and copies the IV. Update
 * chains whole blocks and keeps the remaining bytes in the buffer. Final handles that remainder
 * and restarts the context with the same key and IV. Encryption adds no padding, so its input must
 * total a multiple of eight bytes.
 */
#include "crypto/des_cbc.h"

#include "crypto/des.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// chain holds the previous ciphertext block, or the IV after Restart; buffered counts the bytes
// waiting in buffer.
struct DESCBCContext {
  unsigned char iv[8];
  unsigned char chain[8];
  unsigned char buffer[16];
  uint32_t buffered;
  uint32_t mode;  // 1: hold back one byte while decrypting
  DESKeySchedule schedule;
};
static_assert(sizeof(DESCBCContext) == 168);

int ContextSize(uint32_t* size, const void*, const void*) {
  *size = sizeof(DESCBCContext);
  return kLowOk;
}

// Resets to the start of a message but keeps the key schedule and the IV, so each final leaves the
// context ready for another message.
void Restart(DESCBCContext* c) {
  ToolkitMemcpy(c->chain, c->iv, 8);
  SecureZero(c->buffer, sizeof c->buffer);
  c->buffered = 0;
}

int Init(DESCBCContext* c, const void* keyValue, const void* param, int mode, bool decrypt) {
  DESMakeKeySchedule(static_cast<const unsigned char*>(keyValue), decrypt, &c->schedule);
  ToolkitMemcpy(c->iv, param, 8);
  c->mode = mode == 1 ? 1 : 0;
  Restart(c);
  return kLowOk;
}

int InitEncrypt(void* context, const void* keyValue, const void* param, int mode, const SurrenderContext*) {
  return Init(static_cast<DESCBCContext*>(context), keyValue, param, mode, false);
}

int InitDecrypt(void* context, const void* keyValue, const void* param, int mode, const SurrenderContext*) {
  return Init(static_cast<DESCBCContext*>(context), keyValue, param, mode, true);
}

void EncryptBlock(DESCBCContext* c, const unsigned char* in, unsigned char* out) {
  unsigned char block[8];
  for (int i = 0; i < 8; ++i) block[i] = static_cast<unsigned char>(in[i] ^ c->chain[i]);
  DESProcessBlock(c->schedule, block, out);
  ToolkitMemcpy(c->chain, out, 8);
  SecureZero(block, sizeof block);
}

// Copies the ciphertext first, so out may be the same memory as in and the chain still receives
// the ciphertext.
void DecryptBlock(DESCBCContext* c, const unsigned char* in, unsigned char* out) {
  unsigned char cipher[8], plain[8];
  ToolkitMemcpy(cipher, in, 8);
  DESProcessBlock(c->schedule, cipher, plain);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(plain[i] ^ c->chain[i]);
  ToolkitMemcpy(c->chain, cipher, 8);
  SecureZero(plain, sizeof plain);
}

int UpdateEncrypt(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, const SurrenderContext*) {
  auto* c = static_cast<DESCBCContext*>(context);
  const uint64_t total = uint64_t{c->buffered} + inLen;
  if (total > 0xffffffffu) return kLowInputLength;
  *outLen = static_cast<uint32_t>(total & ~uint64_t{7});
  if (outCapacity < *outLen) return kLowOutputLength;
  if (total < 8) {
    ToolkitMemcpy(c->buffer + c->buffered, in, inLen);
    c->buffered += inLen;
    return kLowOk;
  }
  // With 3 bytes buffered and 14 new, the total is 17 and outLen is 16: 5 new bytes finish the
  // buffered block, the next 8 make one more block, and 1 byte stays buffered.
  uint32_t at = 0;
  if (c->buffered != 0) {
    at = 8 - c->buffered;
    ToolkitMemcpy(c->buffer + c->buffered, in, at);
    EncryptBlock(c, c->buffer, out);
    out += 8;
  }
  for (; inLen - at >= 8; at += 8, out += 8) EncryptBlock(c, in + at, out);
  c->buffered = inLen - at;
  ToolkitMemcpy(c->buffer, in + at, c->buffered);
  return kLowOk;
}

int UpdateDecrypt(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, const SurrenderContext*) {
  auto* c = static_cast<DESCBCContext*>(context);
  // In mode 1, 16 new bytes with none buffered give (16 - 1) rounded down to 8, so one block goes
  // out and the last 8 bytes wait for FinalDecrypt. Mode 0 writes both blocks.
  const uint32_t holdBack = c->mode;
  const uint64_t total = uint64_t{c->buffered} + inLen;
  if (total > 0xffffffffu) return kLowInputLength;
  *outLen = total < holdBack ? 0 : static_cast<uint32_t>((total - holdBack) & ~uint64_t{7});
  if (outCapacity < *outLen) {
    *outLen = 0;
    return kLowOutputLength;
  }
  if (inLen == 0) return kLowOk;
  uint32_t at = 0;
  // The buffered block is finished only when at least holdBack bytes would still follow it.
  if (c->buffered != 0 && total > 7 + holdBack) {
    at = 8 - c->buffered;
    ToolkitMemcpy(c->buffer + c->buffered, in, at);
    DecryptBlock(c, c->buffer, out);
    out += 8;
    c->buffered = 0;
  }
  // Stops with at most 7 + holdBack bytes left, and those go to the buffer.
  for (; inLen - at > 7 + holdBack; at += 8, out += 8) DecryptBlock(c, in + at, out);
  ToolkitMemcpy(c->buffer + c->buffered, in + at, inLen - at);
  c->buffered += inLen - at;
  return kLowOk;
}

int FinalEncrypt(void* context, unsigned char*, uint32_t* outLen, uint32_t, const SurrenderContext*) {
  auto* c = static_cast<DESCBCContext*>(context);
  *outLen = 0;
  // Leftover bytes mean the input was not a multiple of eight.
  const int low = c->buffered != 0 ? kLowInputLength : kLowOk;
  Restart(c);
  return low;
}

int FinalDecrypt(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const SurrenderContext*) {
  auto* c = static_cast<DESCBCContext*>(context);
  *outLen = 0;
  int low = kLowOk;
  // Only a full held block of 8 bytes is decrypted here, and it is written out as it is.
  if (c->buffered != 0) {
    if (outCapacity < c->buffered) {
      low = kLowOutputLength;
    } else if (c->buffered != 8) {
      low = kLowInputLength;
    } else {
      DecryptBlock(c, c->buffer, out);
      *outLen = 8;
    }
  }
  // Restart runs on every path, so after an error the held bytes are dropped too.
  Restart(c);
  return low;
}

uint32_t OutputSize(const void*, uint32_t inLen) { return (inLen + 7) & ~7u; }
uint32_t BlockSize(const void*) { return 8; }

}  // namespace

const CipherMethod kDESCBCEncryptMethod{ContextSize, InitEncrypt, UpdateEncrypt, FinalEncrypt,
                                        OutputSize,  BlockSize,   nullptr};
const CipherMethod kDESCBCDecryptMethod{ContextSize, InitDecrypt, UpdateDecrypt, FinalDecrypt,
                                        OutputSize,  BlockSize,   nullptr};

}  // namespace crypto

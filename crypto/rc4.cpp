/*
 * RC4 stream cipher as a CipherMethod. ContextSize and Init both accept keys of 1 to 256 bytes.
 * Init runs the key schedule over the 256-byte permutation and sets keyed. Update copies the input
 * to the output and XORs it with the key stream, carrying i and j between calls. Final wipes the
 * context, so it must be keyed again before further use. The direction passed to Init is ignored,
 * because encryption and decryption are the same operation.
 */
#include "crypto/rc4.h"

#include "crypto/data_item.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

struct RC4Context {
  uint32_t keyed;
  uint32_t i;
  uint32_t j;
  unsigned char s[256];
};
// 3 four-byte counters plus the 256-byte permutation.
static_assert(sizeof(RC4Context) == 268);

int ContextSize(uint32_t* size, const void* keyValue, const void*) {
  const auto* key = static_cast<const DataItem*>(keyValue);
  if (key == nullptr || key->len < 1 || key->len > 256) return kLowKeyLength;
  *size = sizeof(RC4Context);
  return kLowOk;
}

int Init(void* context, const void* keyValue, const void*, int, const SurrenderContext*) {
  auto* c = static_cast<RC4Context*>(context);
  const auto* key = static_cast<const DataItem*>(keyValue);
  if (key == nullptr || key->len < 1 || key->len > 256) return kLowKeyLength;
  for (unsigned n = 0; n < 256; ++n) c->s[n] = static_cast<unsigned char>(n);
  unsigned j = 0;
  for (unsigned n = 0; n < 256; ++n) {
    // Key bytes repeat cyclically. Example: a 5-byte key uses its bytes at n % 5, so byte 7 of the
    // schedule takes key byte 2.
    j = (j + c->s[n] + key->data[n % key->len]) & 0xff;
    const unsigned char t = c->s[n];
    c->s[n] = c->s[j];
    c->s[j] = t;
  }
  c->i = 0;
  c->j = 0;
  c->keyed = 1;
  return kLowOk;
}

int Update(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
           uint32_t inLen, const SurrenderContext*) {
  auto* c = static_cast<RC4Context*>(context);
  *outLen = inLen;
  if (outCapacity < inLen) return kLowOutputLength;
  // Empty input succeeds even on an unkeyed context.
  if (inLen == 0) return kLowOk;
  if (c->keyed == 0) return kLowCipherState;
  // memmove lets out and in overlap; the XOR below then works in place on out.
  if (out != in) ToolkitMemmove(out, in, inLen);
  unsigned i = c->i, j = c->j;
  for (uint32_t n = 0; n < inLen; ++n) {
    i = (i + 1) & 0xff;
    j = (j + c->s[i]) & 0xff;
    const unsigned char t = c->s[i];
    c->s[i] = c->s[j];
    c->s[j] = t;
    out[n] ^= c->s[(c->s[i] + c->s[j]) & 0xff];
  }
  c->i = i;
  c->j = j;
  return kLowOk;
}

int Final(void* context, unsigned char*, uint32_t* outLen, uint32_t, const SurrenderContext*) {
  auto* c = static_cast<RC4Context*>(context);
  *outLen = 0;
  if (c->keyed == 0) return kLowCipherState;
  SecureZero(c, sizeof *c);  // unkeyed, and the key stream state gone
  return kLowOk;
}

uint32_t OutputSize(const void*, uint32_t inLen) { return inLen; }
uint32_t BlockSize(const void*) { return 1; }

}  // namespace

const CipherMethod kRC4Method{ContextSize, Init, Update, Final, OutputSize, BlockSize, nullptr};

}  // namespace crypto

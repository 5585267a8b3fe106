/*
 * Implements raw RSA as three block cipher methods, one public and two private (with and without
 * blinding), sharing one context layout, Final, OutputSize, BlockSize and release hook. The
 * context-size call refuses moduli over kRSAMaxModulusBits. Init loads the key components into
 * multiprecision integers, checks them against the modulus and allocates a buffer of k bytes, k
 * being the modulus length in bytes. Update cuts the input into k-byte blocks and sends each
 * through m^e mod n or the CRT private operation; Final fails while a partial block is held. The
 * method entries at the end pair each method with its algorithm identity, direction and key info
 * type.
 */
#include "crypto/rsa_raw.h"

#include <initializer_list>

#include "crypto/cipher_handler.h"
#include "crypto/mod_exp.h"
#include "crypto/mp_int_internal.h"
#include "crypto/rsa_blinding.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

using mp_detail::ScopedMPInt;

namespace {

// Records itself with no value; the handler is the plain cipher handler over the raw methods.
class RSARawType final : public RecordOnlyAlgorithmInfo {
 public:
  bool HasHandler() const override { return true; }
  // Each call creates a new CipherHandler over this type.
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new CipherHandler(this, nullptr, 0); }
};
constexpr RSARawType kPrivateRaw;
// Both identities share one type; the method entries tell them apart by address.
constexpr RSARawType kPublicRaw;

// The method context of both raw methods; the public method uses n and e only.
struct RSARawContext {
  // Nonzero when the private transform blinds; set by the Init variant.
  int blinding;
  uint32_t k;             // modulus length in bytes
  unsigned char* block;   // k bytes collecting a partial block
  // Stays below k between Update calls; Final treats a nonzero value as a partial block.
  uint32_t held;          // bytes in block
  MPInt n, e, d, p, q, dP, dQ, qInv;
};

RSARawContext* Context(void* block) { return static_cast<RSARawContext*>(block); }

void ReleaseContext(void* block) {
  RSARawContext* c = Context(block);
  for (MPInt* x : {&c->n, &c->e, &c->d, &c->p, &c->q, &c->dP, &c->dQ, &c->qInv}) MPIntDestroy(x);
  // The buffer can hold part of a message, so it is wiped before it is freed.
  ZeroAndFree(c->block, c->k);
  c->block = nullptr;
  c->held = 0;
}

void SetRelease(MethodContext* context) { context->release = ReleaseContext; }

int ContextSizeFor(const DataItem& modulus, uint32_t* size) {
  // Example: a 257-byte modulus whose first byte is 0 and whose second has its top bit set has
  // 2048 bits and passes; one whose first byte is 1 has 2049 bits and is refused with kLowKeySize.
  if (OctetBitLength(modulus) > kRSAMaxModulusBits) return kLowKeySize;
  *size = sizeof(RSARawContext);
  return kLowOk;
}

int PublicContextSize(uint32_t* size, const void* keyValue, const void*) {
  return ContextSizeFor(static_cast<const RSAPublicKeyValue*>(keyValue)->modulus, size);
}

int PrivateContextSize(uint32_t* size, const void* keyValue, const void*) {
  return ContextSizeFor(static_cast<const RSAPrivateRecord*>(keyValue)->component[kRSAModulus], size);
}

int Load(const DataItem& item, MPInt* x) {
  // Converts big-endian bytes into x and maps the multiprecision status to a low code, zero on
  // success.
  return MPIntStatusToLowCode(MPIntFromOctets(item.data, item.len, x));
}

// Every other component of a key is below the modulus. A key read from a certificate or a
// file that breaks this is malformed; left in, a component of megabytes would make each
// operation with the key take minutes.
bool ComponentsBelowModulus(const RSARawContext* c, std::initializer_list<const MPInt*> components) {
  for (const MPInt* x : components)
    if (MPIntCompare(x, &c->n) >= 0) return false;
  return true;
}

// Sets k from the modulus and allocates the block buffer. A zero modulus is no key at all.
int StartContext(RSARawContext* c, std::initializer_list<const MPInt*> components) {
  if (c->n.used == 1 && c->n.limbs[0] == 0) return kLowKeySize;
  if (!ComponentsBelowModulus(c, components)) return kLowData;
  // k rounds the bit length up to whole bytes: 2048 bits give 256, 2047 give 256, 1025 give 129.
  c->k = (static_cast<uint32_t>(MPIntBitLength(&c->n)) + 7) / 8;
  c->block = static_cast<unsigned char*>(ToolkitMalloc(c->k));
  if (c->block == nullptr) return kLowNoMemory;
  c->held = 0;
  return kLowOk;
}

int PublicInit(void* block, const void* keyValue, const void*, int, const SurrenderContext*) {
  RSARawContext* c = Context(block);
  const auto* key = static_cast<const RSAPublicKeyValue*>(keyValue);
  c->blinding = 0;
  if (int low = Load(key->modulus, &c->n)) return low;
  if (int low = Load(key->publicExponent, &c->e)) return low;
  // Only e is compared with n, the public key having no other component.
  return StartContext(c, {&c->e});
}

int PrivateInitWith(void* block, const void* keyValue, int blinding) {
  RSARawContext* c = Context(block);
  const auto* key = static_cast<const RSAPrivateRecord*>(keyValue);
  RSAPrivateRecord parts;
  // All eight components must be present; an empty one makes the init fail with kLowData whatever
  // status the read returned.
  if (ReadRSAPrivateRecord(key, (1u << kRSAComponentCount) - 1, &parts) != kOk) return kLowData;
  c->blinding = blinding;
  // targets follows RSAComponent order, so parts.component[i] lands in the matching integer.
  MPInt* targets[kRSAComponentCount] = {&c->n, &c->e, &c->d, &c->p, &c->q, &c->dP, &c->dQ, &c->qInv};
  for (int i = 0; i < kRSAComponentCount; ++i) {
    if (int low = Load(parts.component[i], targets[i])) return low;
  }
  return StartContext(c, {&c->e, &c->d, &c->p, &c->q, &c->dP, &c->dQ, &c->qInv});
}

int PrivateInitPlain(void* block, const void* keyValue, const void*, int, const SurrenderContext*) {
  return PrivateInitWith(block, keyValue, 0);
}

int PrivateInitBlinded(void* block, const void* keyValue, const void*, int, const SurrenderContext*) {
  return PrivateInitWith(block, keyValue, 1);
}

// Writes x as exactly k big-endian bytes.
int WriteBlock(const MPInt* x, uint32_t k, unsigned char* out) {
  uint32_t written = 0;
  return MPIntStatusToLowCode(MPIntToOctetsFixed(x, k, k, &written, out));
}

int PublicTransform(RSARawContext* c, const unsigned char* in, unsigned char* out,
                    const SurrenderContext* surrender) {
  ScopedMPInt m, result;
  // Reads exactly k bytes, which UpdateBlocks guarantees by passing only full blocks.
  if (int low = MPIntStatusToLowCode(MPIntFromOctets(in, c->k, m.get()))) return low;
  if (int low = ModExp(m.get(), &c->e, &c->n, result.get(), surrender)) return low;
  return WriteBlock(result.get(), c->k, out);
}

// m^d mod n as m2 + q * (((m1 - m2) mod p) * qInv mod p), with m1 = m^dP mod p, m2 = m^dQ mod q.
int ChineseRemainder(RSARawContext* c, const MPInt* m, MPInt* result, const SurrenderContext* surrender) {
  // Example with p = 5, q = 7, qInv = 3: if m1 = 3 and m2 = 2, h = (3 - 2) * 3 mod 5 = 3 and the
  // result is 2 + 7 * 3 = 23, which is 3 mod 5 and 2 mod 7.
  ScopedMPInt reduced, m1, m2, h;
  if (int low = MPIntStatusToLowCode(MPIntMod(m, &c->p, reduced.get()))) return low;
  if (int low = ModExp(reduced.get(), &c->dP, &c->p, m1.get(), surrender)) return low;
  // reduced is reused for m mod q once m1 has been computed.
  if (int low = MPIntStatusToLowCode(MPIntMod(m, &c->q, reduced.get()))) return low;
  if (int low = ModExp(reduced.get(), &c->dQ, &c->q, m2.get(), surrender)) return low;
  // Lets the surrender check end the operation with its low code before the recombination.
  if (int low = CheckSurrender(surrender)) return low;
  if (int low = MPIntStatusToLowCode(MPIntModSub(m1.get(), m2.get(), &c->p, h.get()))) return low;
  if (int low = MPIntStatusToLowCode(MPIntModMul(h.get(), &c->qInv, &c->p, h.get()))) return low;
  if (int low = MPIntStatusToLowCode(MPIntMul(h.get(), &c->q, result))) return low;
  return MPIntStatusToLowCode(MPIntAdd(result, m2.get(), result));
}

int PrivateTransform(RSARawContext* c, const unsigned char* in, unsigned char* out,
                     const SurrenderContext* surrender) {
  ScopedMPInt m, result, unblind;
  if (int low = MPIntStatusToLowCode(MPIntFromOctets(in, c->k, m.get()))) return low;
  // A block of k bytes can encode a value at or above n; such input is refused with kLowData.
  if (MPIntCompare(m.get(), &c->n) >= 0) return kLowData;
  if (int low = CheckSurrender(surrender)) return low;
  if (c->blinding) {
    const RSABlindingKey key{&c->n, &c->e, &c->p, &c->q, c->k};
    // BlindMessage works on m and fills unblind; multiplying the CRT result by unblind mod n
    // afterwards gives the unblinded result.
    if (int low = BlindMessage(key, m.get(), unblind.get(), surrender)) return low;
  }
  if (int low = ChineseRemainder(c, m.get(), result.get(), surrender)) return low;
  if (c->blinding) {
    if (int low = MPIntStatusToLowCode(MPIntModMul(result.get(), unblind.get(), &c->n, result.get()))) return low;
  }
  // Inconsistent key components can leave the result outside [0, n).
  if (MPIntCompare(result.get(), &c->n) >= 0) return kLowData;
  return WriteBlock(result.get(), c->k, out);
}

using Transform = int (*)(RSARawContext*, const unsigned char*, unsigned char*, const SurrenderContext*);

// Collects input into whole blocks and transforms each into the output. A block for which the
// output has no room ends the call with low code 10; blocks before it stay written, the input
// from that block on is not taken.
int UpdateBlocks(Transform transform, void* block, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  RSARawContext* c = Context(block);
  *outLen = 0;
  while (inLen > 0) {
    // direct means nothing is held and a whole block is available, so the block is read straight
    // from the input without copying.
    const bool direct = c->held == 0 && inLen >= c->k;
    // Not enough for a block: the bytes are appended to the buffer and the call reports no output.
    if (!direct && c->held + inLen < c->k) {
      ToolkitMemcpy(c->block + c->held, in, inLen);
      c->held += inLen;
      return kLowOk;
    }
    // Checked before any input is taken, so on kLowOutputLength the held bytes and the remaining
    // input are untouched.
    if (outCapacity - *outLen < c->k) return kLowOutputLength;
    const unsigned char* source = in;
    uint32_t taken = c->k;
    if (!direct) {
      // Example: with k = 256 and 100 bytes held, 156 input bytes complete the block.
      taken = c->k - c->held;
      ToolkitMemcpy(c->block + c->held, in, taken);
      // held is cleared before the transform, so a failing transform drops the collected block.
      c->held = 0;
      source = c->block;
    }
    in += taken;
    inLen -= taken;
    if (int low = transform(c, source, out + *outLen, surrender)) return low;
    *outLen += c->k;
  }
  return kLowOk;
}

int PublicUpdate(void* block, unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                 uint32_t inLen, const SurrenderContext* surrender) {
  return UpdateBlocks(PublicTransform, block, out, outLen, outCapacity, in, inLen, surrender);
}

int PrivateUpdate(void* block, unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                  uint32_t inLen, const SurrenderContext* surrender) {
  return UpdateBlocks(PrivateTransform, block, out, outLen, outCapacity, in, inLen, surrender);
}

int Final(void* block, unsigned char*, uint32_t* outLen, uint32_t, const SurrenderContext*) {
  *outLen = 0;
  // Input that ends inside a block fails with kLowInputLength; Final itself writes nothing.
  return Context(block)->held != 0 ? kLowInputLength : kLowOk;
}

uint32_t OutputSize(const void* block, uint32_t inLen) {
  const uint32_t k = static_cast<const RSARawContext*>(block)->k;
  // Rounds up to whole blocks: with k = 256, 300 input bytes give 512.
  return (inLen + k - 1) / k * k;
}

uint32_t BlockSize(const void* block) { return static_cast<const RSARawContext*>(block)->k; }

constexpr CipherMethod kPublicMethod{PublicContextSize, PublicInit, PublicUpdate, Final,
                                     OutputSize, BlockSize, SetRelease};
constexpr CipherMethod kPrivatePlainMethod{PrivateContextSize, PrivateInitPlain, PrivateUpdate, Final,
                                           OutputSize, BlockSize, SetRelease};
constexpr CipherMethod kPrivateBlindedMethod{PrivateContextSize, PrivateInitBlinded, PrivateUpdate, Final,
                                             OutputSize, BlockSize, SetRelease};

}  // namespace

const AlgorithmInfoType& AlgInfoRSAPrivateRaw = kPrivateRaw;
const AlgorithmInfoType& AlgInfoRSAPublicRaw = kPublicRaw;

// The private decrypt direction uses the unblinded method and the encrypt direction the blinded
// one; both public directions share one method.
const MethodEntry kRSAPrivateRawDecryptEntry{&kPrivateRaw, kDirectionDecrypt, GetKeyInfoRSAPrivateCRT,
                                             &kPrivatePlainMethod};
const MethodEntry kRSAPrivateRawEncryptEntry{&kPrivateRaw, kDirectionEncrypt, GetKeyInfoRSAPrivateCRT,
                                             &kPrivateBlindedMethod};
const MethodEntry kRSAPublicRawDecryptEntry{&kPublicRaw, kDirectionDecrypt, GetKeyInfoRSAPublic, &kPublicMethod};
const MethodEntry kRSAPublicRawEncryptEntry{&kPublicRaw, kDirectionEncrypt, GetKeyInfoRSAPublic, &kPublicMethod};

}  // namespace crypto

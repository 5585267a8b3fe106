// Storage, conversions, bits, comparison, addition, subtraction, multiplication and shifts of
// MPInt. Division and the modular operations are in mp_int_division.cpp.
#include "crypto/mp_int.h"

#include "crypto/mp_int_internal.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

using namespace mp_detail;

namespace mp_detail {

// Returns null for counts outside 1..kMPIntMaxLimbs as well as when allocation fails; callers
// report both as kMPIntOutOfMemory.
uint32_t* NewLimbs(int32_t count) {
  if (count < 1 || count > kMPIntMaxLimbs) return nullptr;
  return static_cast<uint32_t*>(ToolkitMalloc(static_cast<uint32_t>(count) * sizeof(uint32_t)));
}

void FreeLimbs(uint32_t* limbs, int32_t capacity) {
  // The byte size comes from capacity, not used, so the whole allocation is wiped before it is
  // freed.
  ZeroAndFree(limbs, static_cast<uint32_t>(capacity) * sizeof(uint32_t));
}

// Hands from's limb array to `to` without copying: to's old storage is freed first, and from is
// reset so the array has a single owner.
void MoveInto(MPInt* from, MPInt* to) {
  MPIntDestroy(to);
  *to = *from;
  MPIntInit(from);
}

int SetFromLimbs(const uint32_t* limbs, int32_t count, MPInt* x) {
  // A count below 1 gives zero, not an empty integer.
  if (count < 1) return MPIntSetWord(0, x);
  if (int status = MPIntReserve(count, x)) return status;
  for (int32_t i = 0; i < count; ++i) x->limbs[i] = limbs[i];
  x->used = count;
  // Input limbs may carry high zeros; Normalise trims them after the copy.
  Normalise(x);
  return 0;
}

}  // namespace mp_detail

namespace {

// Limbs of an operand that may not be normalised: the count without high zero limbs (at least 1).
int32_t SignificantLimbs(const uint32_t* limbs, int32_t count) {
  while (count > 1 && limbs[count - 1] == 0) --count;
  return count;
}

int32_t LeadingZeroBits(uint32_t word) {
  // __builtin_clz is undefined for zero, so zero is handled first. For example, 0x00012345 gives
  // 15.
  if (word == 0) return 32;
  return __builtin_clz(word);
}

// The output and the scratch integer it is computed in: the output itself unless it is one of
// the inputs, in which case the result is built aside and moved in at the end.
class ResultSlot {
 public:
  ResultSlot(MPInt* out, const MPInt* a, const MPInt* b = nullptr)
      : m_out(out), m_aside(out == a || out == b) {
    MPIntInit(&m_temp);
  }
  ~ResultSlot() { MPIntDestroy(&m_temp); }
  // Results are built aside when out is an input, because MPIntReserve on out can free the input's
  // limbs before they are read.
  MPInt* target() { return m_aside ? &m_temp : m_out; }
  void Commit() {
    // When results are built aside, an error return before Commit leaves out unchanged, and the
    // destructor frees the temporary.
    if (m_aside) MoveInto(&m_temp, m_out);
  }

 private:
  MPInt* m_out;
  bool m_aside;
  MPInt m_temp;
};

}  // namespace

void MPIntInit(MPInt* x) {
  x->capacity = 0;
  x->used = 0;
  x->limbs = nullptr;
}

void MPIntDestroy(MPInt* x) {
  FreeLimbs(x->limbs, x->capacity);
  MPIntInit(x);
}

int MPIntGrow(int32_t limbCount, MPInt* x) {
  if (x->capacity >= limbCount) return 0;
  uint32_t* limbs = NewLimbs(limbCount);
  if (!limbs) {
    // On failure x is destroyed and left empty, not kept at its old value.
    MPIntDestroy(x);
    return kMPIntOutOfMemory;
  }
  for (int32_t i = 0; i < x->used; ++i) limbs[i] = x->limbs[i];
  FreeLimbs(x->limbs, x->capacity);
  x->limbs = limbs;
  x->capacity = limbCount;
  return 0;
}

int MPIntReserve(int32_t limbCount, MPInt* x) {
  if (x->capacity >= limbCount) return 0;
  // Unlike MPIntGrow, the old value is discarded when more room is needed, so callers must fill
  // limbs and used afterwards.
  MPIntDestroy(x);
  uint32_t* limbs = NewLimbs(limbCount);
  if (!limbs) return kMPIntOutOfMemory;
  x->limbs = limbs;
  x->capacity = limbCount;
  return 0;
}

int MPIntFromOctets(const uint8_t* octets, uint32_t length, MPInt* x) {
  if (length == 0) return MPIntSetWord(0, x);
  // Lengths that need more limbs than allowed are rejected before count is computed.
  if (length / 4 >= static_cast<uint32_t>(kMPIntMaxLimbs)) return kMPIntOutOfMemory;
  int32_t count = static_cast<int32_t>((length + 3) / 4);
  if (x->capacity < count) {
    if (int status = MPIntReserve(count + 1, x)) return status;
  }
  for (int32_t i = 0; i < count; ++i) {
    uint32_t limb = 0;
    // Octets of limb i end 4i octets before the end of the string.
    int64_t end = static_cast<int64_t>(length) - 4 * static_cast<int64_t>(i);
    // For length 5, limb 0 takes octets 1..4 and limb 1 takes only octet 0, so its missing high
    // octets stay zero.
    int64_t start = end - 4 < 0 ? 0 : end - 4;
    for (int64_t at = start; at < end; ++at) limb = (limb << 8) | octets[at];
    x->limbs[i] = limb;
  }
  x->used = count;
  // Leading zero octets in the string can leave zero top limbs, which are trimmed here.
  Normalise(x);
  return 0;
}

namespace {

uint32_t MinimalOctetCount(const MPInt* x) {
  uint32_t top = x->limbs[x->used - 1];
  // For a top limb of 0x00012345, 15 leading zero bits / 8 = 1, so 3 octets. A zero top limb,
  // which occurs only for the value zero, still takes one octet.
  uint32_t topOctets = top == 0 ? 1 : static_cast<uint32_t>(4 - LeadingZeroBits(top) / 8);
  return 4 * static_cast<uint32_t>(x->used - 1) + topOctets;
}

void WriteOctets(const MPInt* x, uint32_t count, uint8_t* out) {
  // out[count-1] is the least significant octet.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t limb = x->limbs[i / 4];
    // i / 4 picks the limb and i % 4 the octet within it, counting from the low end.
    out[count - 1 - i] = static_cast<uint8_t>(limb >> (8 * (i % 4)));
  }
}

}  // namespace

int MPIntToOctets(const MPInt* x, uint32_t bufferSize, uint32_t* outLength, uint8_t* buffer) {
  // An unnormalised value is rejected, since MinimalOctetCount reads the top limb.
  if (x->used > 1 && x->limbs[x->used - 1] == 0) return kMPIntNotNormalised;
  uint32_t count = MinimalOctetCount(x);
  if (bufferSize < count) return kMPIntBufferTooSmall;
  WriteOctets(x, count, buffer);
  *outLength = count;
  return 0;
}

int MPIntToOctetsFixed(const MPInt* x, uint32_t wanted, uint32_t bufferSize, uint32_t* outLength,
                       uint8_t* buffer) {
  // Zero has bit length 1, so even zero needs at least one octet.
  uint32_t minimal = (static_cast<uint32_t>(MPIntBitLength(x)) + 7) / 8;
  if (bufferSize < wanted || wanted < minimal) return kMPIntFixedLength;
  uint32_t valueOctets = MinimalOctetCount(x);
  if (valueOctets > wanted) valueOctets = wanted;  // zero: one octet fits any wanted length >= 1
  // The value is right-aligned, with zeros padding the front.
  for (uint32_t i = 0; i < wanted - valueOctets; ++i) buffer[i] = 0;
  WriteOctets(x, valueOctets, buffer + (wanted - valueOctets));
  *outLength = wanted;
  return 0;
}

int MPIntSetWord(uint32_t word, MPInt* x) {
  if (int status = MPIntReserve(1, x)) return status;
  x->limbs[0] = word;
  x->used = 1;
  return 0;
}

int32_t MPIntBitLength(const MPInt* x) {
  int32_t used = SignificantLimbs(x->limbs, x->used);
  uint32_t top = x->limbs[used - 1];
  // Zero reports a bit length of 1.
  if (top == 0) return 1;
  // With used 2 and a top limb of 1, the length is 32 + 1 = 33.
  return 32 * (used - 1) + (32 - LeadingZeroBits(top));
}

// Bits at or above 32 * used read as 0; the status is always 0.
int MPIntTestBit(uint32_t bit, const MPInt* x, int* flag) {
  uint32_t limb = bit / 32;
  *flag = limb < static_cast<uint32_t>(x->used) ? static_cast<int>((x->limbs[limb] >> (bit % 32)) & 1)
                                                : 0;
  return 0;
}

void MPIntClearBit(uint32_t bit, MPInt* x) {
  uint32_t limb = bit / 32;
  // Bits beyond used are already zero.
  if (limb >= static_cast<uint32_t>(x->used)) return;
  x->limbs[limb] &= ~(uint32_t{1} << (bit % 32));
  Normalise(x);
}

int MPIntSetBit(uint32_t bit, MPInt* x) {
  uint32_t limb = bit / 32;
  if (limb + 2 > static_cast<uint32_t>(kMPIntMaxLimbs)) return kMPIntOutOfMemory;
  // One limb beyond the target is grown and zeroed; Normalise trims it again.
  int32_t needed = static_cast<int32_t>(limb) + 2;
  if (int status = MPIntGrow(needed, x)) return status;
  // MPIntGrow copies only the used limbs, so the limbs between the old used and needed are cleared
  // here.
  for (int32_t i = x->used; i < needed; ++i) x->limbs[i] = 0;
  if (x->used < needed) x->used = needed;
  x->limbs[limb] |= uint32_t{1} << (bit % 32);
  Normalise(x);
  return 0;
}

int MPIntCopy(const MPInt* source, MPInt* destination) {
  // Copying onto itself is a no-op.
  if (source == destination) return 0;
  return SetFromLimbs(source->limbs, source->used, destination);
}

int MPIntCompare(const MPInt* a, const MPInt* b) {
  // Both operands must be normalised: only then does a larger used mean a larger value.
  if (a->used != b->used) return a->used > b->used ? 1 : -1;
  for (int32_t i = a->used - 1; i >= 0; --i) {
    if (a->limbs[i] != b->limbs[i]) return a->limbs[i] > b->limbs[i] ? 1 : -1;
  }
  return 0;
}

namespace {

// out = a + b over limb arrays; out has room for max(na, nb) + 1 limbs and may alias a or b.
int32_t AddLimbs(const uint32_t* a, int32_t na, const uint32_t* b, int32_t nb, uint32_t* out) {
  if (na < nb) {
    // The longer operand is swapped into a so the loop can run over na while treating b's missing
    // limbs as zero.
    const uint32_t* t = a; a = b; b = t;
    int32_t tn = na; na = nb; nb = tn;
  }
  uint64_t carry = 0;
  for (int32_t i = 0; i < na; ++i) {
    uint64_t s = carry + a[i] + (i < nb ? b[i] : 0);
    out[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  // The final carry always fills the top limb, and callers trim it when it is zero.
  out[na] = static_cast<uint32_t>(carry);
  return na + 1;
}

}  // namespace

int MPIntAdd(const MPInt* a, const MPInt* b, MPInt* sum) {
  ResultSlot slot(sum, a, b);
  MPInt* out = slot.target();
  // One extra limb holds a possible carry.
  int32_t room = (a->used > b->used ? a->used : b->used) + 1;
  if (int status = MPIntReserve(room, out)) return status;
  out->used = AddLimbs(a->limbs, a->used, b->limbs, b->used, out->limbs);
  Normalise(out);
  slot.Commit();
  return 0;
}

int MPIntAddWord(uint32_t word, MPInt* x) {
  return MPIntAddLimbsInPlace(&word, 1, x);
}

int MPIntAddLimbsInPlace(const uint32_t* limbs, int32_t count, MPInt* x) {
  if (count < 1) return 0;
  // The caller's limbs are trimmed first so AddLimbs compares true lengths.
  count = SignificantLimbs(limbs, count);
  int32_t room = (x->used > count ? x->used : count) + 1;
  if (int status = MPIntGrow(room, x)) return status;
  // This works in place because each out[i] is written only after a[i] and b[i] are read.
  x->used = AddLimbs(x->limbs, x->used, limbs, count, x->limbs);
  Normalise(x);
  return 0;
}

namespace {

// a -= b in place over limb arrays (na >= nb); returns the final borrow.
uint32_t SubLimbsInPlace(uint32_t* a, int32_t na, const uint32_t* b, int32_t nb) {
  uint64_t borrow = 0;
  for (int32_t i = 0; i < na; ++i) {
    uint64_t d = static_cast<uint64_t>(a[i]) - (i < nb ? b[i] : 0) - borrow;
    a[i] = static_cast<uint32_t>(d);
    // A borrow makes the 64-bit difference wrap, setting its top bit.
    borrow = (d >> 63) & 1;
    // Past b's limbs, once no borrow remains, the rest of a is unchanged, so the loop stops.
    if (i >= nb && borrow == 0) break;
  }
  return static_cast<uint32_t>(borrow);
}

}  // namespace

int MPIntSub(const MPInt* a, const MPInt* b, MPInt* difference) {
  // A negative result is refused before anything is written, so difference keeps its old value.
  if (MPIntCompare(a, b) < 0) return kMPIntNegative;
  ResultSlot slot(difference, a, b);
  MPInt* out = slot.target();
  if (int status = SetFromLimbs(a->limbs, a->used, out)) return status;
  SubLimbsInPlace(out->limbs, out->used, b->limbs, b->used);
  Normalise(out);
  slot.Commit();
  return 0;
}

int MPIntSubWord(uint32_t word, MPInt* x) {
  // For a normalised x with used above 1, x is at least 2^32, which is larger than any word.
  if (x->used == 1 && x->limbs[0] < word) return kMPIntNegative;
  SubLimbsInPlace(x->limbs, x->used, &word, 1);
  Normalise(x);
  return 0;
}

int MPIntSubInPlace(const MPInt* a, MPInt* b) {
  // This computes b - a into b, so the argument order is the reverse of MPIntSub's.
  if (MPIntCompare(b, a) < 0) return kMPIntNegative;
  SubLimbsInPlace(b->limbs, b->used, a->limbs, a->used);
  Normalise(b);
  return 0;
}

namespace {

// out[0..] += word * a[0..n-1], carrying through the higher limbs of out.
void MulAddRow(uint32_t word, const uint32_t* a, int32_t n, uint32_t* out) {
  uint64_t carry = 0;
  for (int32_t i = 0; i < n; ++i) {
    uint64_t t = static_cast<uint64_t>(word) * a[i] + out[i] + carry;
    out[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  // The carry ripples into the limbs above the row. In MPIntMul it always ends within the a->used
  // + b->used limbs, since the product fits there.
  for (int32_t i = n; carry != 0; ++i) {
    uint64_t t = static_cast<uint64_t>(out[i]) + carry;
    out[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
}

}  // namespace

int MPIntMul(const MPInt* a, const MPInt* b, MPInt* product) {
  if (a->used + b->used > kMPIntMaxLimbs) return kMPIntOutOfMemory;
  ResultSlot slot(product, a, b);
  MPInt* out = slot.target();
  int32_t count = a->used + b->used;
  if (int status = MPIntReserve(count, out)) return status;
  // Rows are accumulated into out, so it must start at zero.
  for (int32_t i = 0; i < count; ++i) out->limbs[i] = 0;
  for (int32_t i = 0; i < b->used; ++i) {
    if (b->limbs[i] != 0) MulAddRow(b->limbs[i], a->limbs, a->used, out->limbs + i);
  }
  out->used = count;
  Normalise(out);
  slot.Commit();
  return 0;
}

int MPIntShiftLeftLimbs(int32_t count, MPInt* x) {
  if (count <= 0 || IsZero(x)) return 0;
  // Written as a subtraction so that used + count cannot overflow.
  if (count > kMPIntMaxLimbs - x->used) return kMPIntOutOfMemory;
  if (int status = MPIntGrow(x->used + count, x)) return status;
  // Limbs move from the top down so that overlapping moves never overwrite limbs not yet copied.
  for (int32_t i = x->used - 1; i >= 0; --i) x->limbs[i + count] = x->limbs[i];
  for (int32_t i = 0; i < count; ++i) x->limbs[i] = 0;
  x->used += count;
  return 0;
}

int MPIntShiftRightLimbs(int32_t count, MPInt* x) {
  if (count <= 0) return 0;
  // Shifting out every limb leaves zero with used 1.
  if (count >= x->used) {
    for (int32_t i = 0; i < x->used; ++i) x->limbs[i] = 0;
    x->used = 1;
    return 0;
  }
  for (int32_t i = 0; i + count < x->used; ++i) x->limbs[i] = x->limbs[i + count];
  for (int32_t i = x->used - count; i < x->used; ++i) x->limbs[i] = 0;
  x->used -= count;
  return 0;
}

int MPIntShiftLeftBits(uint32_t count, MPInt* x) {
  if (count / 32 > static_cast<uint32_t>(kMPIntMaxLimbs)) return kMPIntOutOfMemory;
  if (int status = MPIntShiftLeftLimbs(static_cast<int32_t>(count / 32), x)) return status;
  uint32_t bits = count % 32;
  if (bits == 0 || IsZero(x)) return 0;
  // The bits leaving the top limb are taken before shifting. For example, 4 bits from 0xF0000001
  // carry 0xF into a new limb.
  uint32_t carry = x->limbs[x->used - 1] >> (32 - bits);
  if (carry != 0) {
    if (int status = MPIntGrow(x->used + 1, x)) return status;
    x->limbs[x->used] = carry;
  }
  for (int32_t i = x->used - 1; i > 0; --i)
    x->limbs[i] = (x->limbs[i] << bits) | (x->limbs[i - 1] >> (32 - bits));
  x->limbs[0] <<= bits;
  // used grows only after the loop, so the loop shifts the old limbs and not the new top one.
  if (carry != 0) ++x->used;
  return 0;
}

int MPIntShiftRightBits(uint32_t count, MPInt* x) {
  uint32_t whole = count / 32;
  // whole is clamped to used, so a shift of all limbs or more yields zero before the bit shift.
  MPIntShiftRightLimbs(whole >= static_cast<uint32_t>(x->used) ? x->used : static_cast<int32_t>(whole), x);
  uint32_t bits = count % 32;
  if (bits == 0) return 0;
  // Each limb takes its own high bits shifted down plus the low bits of the limb above it.
  for (int32_t i = 0; i + 1 < x->used; ++i)
    x->limbs[i] = (x->limbs[i] >> bits) | (x->limbs[i + 1] << (32 - bits));
  x->limbs[x->used - 1] >>= bits;
  Normalise(x);
  return 0;
}

int MPIntStatusToLowCode(int status) {
  switch (status) {
    case 0: return 0;
    // 128 is the low code for out of memory, as ModExp's low codes also use.
    case kMPIntOutOfMemory: return 128;
    case kMPIntModulusZero: return 7;
    case kMPIntFixedLength: return 10;
    default:
      // The statuses 257..267 all map to low code 5; any other status passes through unchanged.
      if (status >= 257 && status <= 267) return 5;
      return status;
  }
}

}  // namespace crypto

#pragma once
// Unsigned multi-precision integers in base 2^32, the arithmetic under the toolkit's RSA.
// Every operation returns 0 or one of the integer status codes below; results go into
// caller-provided integers, grown as needed. Results are always normalised: the top limb is
// non-zero unless the value is zero, which is one limb holding 0. An integer that only serves as
// an output may be empty (MPIntInit); an operand must hold a value.
// Limb arrays are zeroed over their whole capacity before they are freed or replaced, since they
// carry key material.
#include <cstdint>

namespace crypto {

struct MPInt {
  int32_t capacity;  // limbs allocated
  int32_t used;      // limbs holding the value
  uint32_t* limbs;   // least significant limb first
};

// Integer status codes.
enum : int {
  kMPIntOutOfMemory = 256,
  kMPIntNotNormalised = 260,
  kMPIntBufferTooSmall = 261,
  kMPIntDivideByZero = 262,
  kMPIntModulusZero = 263,
  kMPIntNotReduced = 264,
  kMPIntNegative = 265,
  kMPIntGcdOfZeros = 266,
  kMPIntNoInverse = 267,
  kMPIntFixedLength = 268,
};

// The largest integer, in limbs, that this layer accepts; far above any RSA size and small
// enough that no limb or bit count overflows.
constexpr int32_t kMPIntMaxLimbs = 1 << 20;

void MPIntInit(MPInt* x);
void MPIntDestroy(MPInt* x);
// Grow keeps the value; Reserve discards it (used becomes 0). Both do nothing when the capacity
// already suffices; on allocation failure the integer is left empty.
int MPIntGrow(int32_t limbCount, MPInt* x);
int MPIntReserve(int32_t limbCount, MPInt* x);

// Big-endian octets to integer. An empty string gives the value zero.
int MPIntFromOctets(const uint8_t* octets, uint32_t length, MPInt* x);
// Minimal big-endian octets (zero is the single octet 00).
int MPIntToOctets(const MPInt* x, uint32_t bufferSize, uint32_t* outLength, uint8_t* buffer);
// Exactly `wanted` octets, left-padded with zeros.
int MPIntToOctetsFixed(const MPInt* x, uint32_t wanted, uint32_t bufferSize, uint32_t* outLength,
                       uint8_t* buffer);
int MPIntSetWord(uint32_t word, MPInt* x);

// Bits in the value; zero and one both have bit length 1.
int32_t MPIntBitLength(const MPInt* x);
int MPIntTestBit(uint32_t bit, const MPInt* x, int* flag);
void MPIntClearBit(uint32_t bit, MPInt* x);
int MPIntSetBit(uint32_t bit, MPInt* x);

int MPIntCopy(const MPInt* source, MPInt* destination);
// -1, 0 or 1.
int MPIntCompare(const MPInt* a, const MPInt* b);

// The arithmetic below also accepts an output that is one of its inputs.
int MPIntAdd(const MPInt* a, const MPInt* b, MPInt* sum);
int MPIntAddWord(uint32_t word, MPInt* x);
int MPIntSub(const MPInt* a, const MPInt* b, MPInt* difference);
int MPIntSubWord(uint32_t word, MPInt* x);
// b = b - a.
int MPIntSubInPlace(const MPInt* a, MPInt* b);
int MPIntAddLimbsInPlace(const uint32_t* limbs, int32_t count, MPInt* x);
int MPIntMul(const MPInt* a, const MPInt* b, MPInt* product);

int MPIntDivMod(const MPInt* dividend, const MPInt* divisor, MPInt* quotient, MPInt* remainder);
int MPIntMod(const MPInt* dividend, const MPInt* modulus, MPInt* remainder);
int MPIntModWord(const MPInt* x, uint32_t word, uint32_t* remainder);
int MPIntGcd(const MPInt* a, const MPInt* b, MPInt* gcd);
int MPIntModSub(const MPInt* a, const MPInt* b, const MPInt* modulus, MPInt* result);
int MPIntModMul(const MPInt* a, const MPInt* b, const MPInt* modulus, MPInt* result);
// a^-1 mod m; a must already be below m.
int MPIntModInverse(const MPInt* a, const MPInt* modulus, MPInt* result);

int MPIntShiftLeftLimbs(int32_t count, MPInt* x);
int MPIntShiftRightLimbs(int32_t count, MPInt* x);
int MPIntShiftLeftBits(uint32_t count, MPInt* x);
int MPIntShiftRightBits(uint32_t count, MPInt* x);

// The toolkit low code for an integer status.
int MPIntStatusToLowCode(int status);

}  // namespace crypto

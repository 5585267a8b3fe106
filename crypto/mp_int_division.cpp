// Division and the modular operations of MPInt: long division with a normalised divisor,
// remainders, gcd, modular subtraction, multiplication and inverse.
#include "crypto/mp_int.h"
#include "crypto/mp_int_internal.h"

namespace crypto {

using namespace mp_detail;

namespace {

int32_t LeadingZeroBits(uint32_t word) { return word == 0 ? 32 : __builtin_clz(word); }

// Long division of u (m limbs) by v (n limbs, top limb non-zero, m >= n >= 2) in base 2^32.
// Both are first shifted left so that v's top bit is set; each quotient word is then estimated
// from the remainder's top two limbs and corrected at most twice. q gets m-n+1 limbs, r n limbs.
void DivideLimbs(const uint32_t* u, int32_t m, const uint32_t* v, int32_t n, uint32_t* q,
                 uint32_t* r, uint32_t* un, uint32_t* vn) {
  const int32_t s = LeadingZeroBits(v[n - 1]);
  for (int32_t i = n - 1; i > 0; --i)
    vn[i] = s ? (v[i] << s) | (v[i - 1] >> (32 - s)) : v[i];
  vn[0] = v[0] << s;
  un[m] = s ? u[m - 1] >> (32 - s) : 0;
  for (int32_t i = m - 1; i > 0; --i)
    un[i] = s ? (u[i] << s) | (u[i - 1] >> (32 - s)) : u[i];
  un[0] = u[0] << s;

  const uint64_t base = uint64_t{1} << 32;
  for (int32_t j = m - n; j >= 0; --j) {
    uint64_t top = (static_cast<uint64_t>(un[j + n]) << 32) | un[j + n - 1];
    uint64_t qhat = top / vn[n - 1];
    uint64_t rhat = top % vn[n - 1];
    while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= base) break;
    }
    // un[j..j+n] -= qhat * vn
    int64_t borrow = 0;
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
      uint64_t p = qhat * vn[i] + carry;
      carry = p >> 32;
      int64_t t = static_cast<int64_t>(un[i + j]) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFu);
      un[i + j] = static_cast<uint32_t>(t);
      borrow = t < 0 ? 1 : 0;
    }
    int64_t t = static_cast<int64_t>(un[j + n]) - borrow - static_cast<int64_t>(carry);
    un[j + n] = static_cast<uint32_t>(t);
    if (t < 0) {
      // The estimate was one too large: add the divisor back.
      --qhat;
      uint64_t c = 0;
      for (int32_t i = 0; i < n; ++i) {
        uint64_t sum = static_cast<uint64_t>(un[i + j]) + vn[i] + c;
        un[i + j] = static_cast<uint32_t>(sum);
        c = sum >> 32;
      }
      un[j + n] = static_cast<uint32_t>(un[j + n] + c);
    }
    q[j] = static_cast<uint32_t>(qhat);
  }
  for (int32_t i = 0; i < n; ++i)
    r[i] = s ? (un[i] >> s) | (un[i + 1] << (32 - s)) : un[i];
}

// quotient and remainder may each be null (not wanted) or alias an operand. The divisor is
// known to be non-zero.
int DivideNonZero(const MPInt* dividend, const MPInt* divisor, MPInt* quotient, MPInt* remainder) {
  if (MPIntCompare(dividend, divisor) < 0) {
    if (remainder && remainder != dividend) {
      if (int status = MPIntCopy(dividend, remainder)) return status;
    }
    if (quotient) return MPIntSetWord(0, quotient);
    return 0;
  }
  const int32_t m = dividend->used;
  const int32_t n = divisor->used;
  LimbBuffer q(m - n + 1), r(n);
  if (!q.ok() || !r.ok()) return kMPIntOutOfMemory;
  if (n == 1) {
    const uint64_t d = divisor->limbs[0];
    uint64_t rest = 0;
    for (int32_t i = m - 1; i >= 0; --i) {
      uint64_t cur = (rest << 32) | dividend->limbs[i];
      if (i <= m - n) q[i] = static_cast<uint32_t>(cur / d);
      rest = cur % d;
    }
    r[0] = static_cast<uint32_t>(rest);
  } else {
    LimbBuffer un(m + 1), vn(n);
    if (!un.ok() || !vn.ok()) return kMPIntOutOfMemory;
    DivideLimbs(dividend->limbs, m, divisor->limbs, n, q.data(), r.data(), un.data(), vn.data());
  }
  if (quotient) {
    if (int status = SetFromLimbs(q.data(), m - n + 1, quotient)) return status;
  }
  if (remainder) {
    if (int status = SetFromLimbs(r.data(), n, remainder)) return status;
  }
  return 0;
}

}  // namespace

int MPIntDivMod(const MPInt* dividend, const MPInt* divisor, MPInt* quotient, MPInt* remainder) {
  if (IsZero(divisor)) return kMPIntDivideByZero;
  return DivideNonZero(dividend, divisor, quotient, remainder);
}

int MPIntMod(const MPInt* dividend, const MPInt* modulus, MPInt* remainder) {
  if (IsZero(modulus)) return kMPIntModulusZero;
  return DivideNonZero(dividend, modulus, nullptr, remainder);
}

int MPIntModWord(const MPInt* x, uint32_t word, uint32_t* remainder) {
  if (word == 0) return kMPIntModulusZero;
  uint64_t rest = 0;
  for (int32_t i = x->used - 1; i >= 0; --i) rest = ((rest << 32) | x->limbs[i]) % word;
  *remainder = static_cast<uint32_t>(rest);
  return 0;
}

int MPIntGcd(const MPInt* a, const MPInt* b, MPInt* gcd) {
  if (IsZero(a) && IsZero(b)) return kMPIntGcdOfZeros;
  ScopedMPInt x, y, r;
  bool aLarger = MPIntCompare(a, b) >= 0;
  if (int status = MPIntCopy(aLarger ? a : b, x.get())) return status;
  if (int status = MPIntCopy(aLarger ? b : a, y.get())) return status;
  while (!IsZero(y.get())) {
    if (int status = MPIntMod(x.get(), y.get(), r.get())) return status;
    MoveInto(y.get(), x.get());
    MoveInto(r.get(), y.get());
  }
  MoveInto(x.get(), gcd);
  return 0;
}

int MPIntModSub(const MPInt* a, const MPInt* b, const MPInt* modulus, MPInt* result) {
  if (IsZero(modulus)) return kMPIntModulusZero;
  ScopedMPInt t;
  if (MPIntCompare(a, b) >= 0) {
    if (int status = MPIntSub(a, b, t.get())) return status;
    if (int status = MPIntMod(t.get(), modulus, t.get())) return status;
    MoveInto(t.get(), result);
    return 0;
  }
  // a < b: the result is m - ((b - a) mod m), or 0 when m divides b - a.
  if (int status = MPIntSub(b, a, t.get())) return status;
  if (int status = MPIntMod(t.get(), modulus, t.get())) return status;
  if (IsZero(t.get())) return MPIntSetWord(0, result);
  if (int status = MPIntSub(modulus, t.get(), t.get())) return status;
  MoveInto(t.get(), result);
  return 0;
}

int MPIntModMul(const MPInt* a, const MPInt* b, const MPInt* modulus, MPInt* result) {
  if (IsZero(modulus)) return kMPIntModulusZero;
  ScopedMPInt product;
  if (int status = MPIntMul(a, b, product.get())) return status;
  if (int status = MPIntMod(product.get(), modulus, product.get())) return status;
  MoveInto(product.get(), result);
  return 0;
}

namespace {

// A signed coefficient of the extended Euclidean algorithm: magnitude and sign.
struct SignedMPInt {
  ScopedMPInt magnitude;
  bool negative = false;
};

// t0 - q * t1 into out (out may not be t0 or t1).
int SubtractScaled(SignedMPInt& t0, const MPInt* q, SignedMPInt& t1, SignedMPInt& out) {
  ScopedMPInt p;
  if (int status = MPIntMul(q, t1.magnitude.get(), p.get())) return status;
  if (t0.negative != t1.negative) {
    out.negative = t0.negative;
    return MPIntAdd(t0.magnitude.get(), p.get(), out.magnitude.get());
  }
  if (MPIntCompare(t0.magnitude.get(), p.get()) >= 0) {
    out.negative = t0.negative;
    return MPIntSub(t0.magnitude.get(), p.get(), out.magnitude.get());
  }
  out.negative = !t0.negative;
  return MPIntSub(p.get(), t0.magnitude.get(), out.magnitude.get());
}

void Swap(SignedMPInt& a, SignedMPInt& b) {
  MPInt t = *a.magnitude.get();
  *a.magnitude.get() = *b.magnitude.get();
  *b.magnitude.get() = t;
  bool n = a.negative;
  a.negative = b.negative;
  b.negative = n;
}

}  // namespace

int MPIntModInverse(const MPInt* a, const MPInt* modulus, MPInt* result) {
  if (IsZero(modulus)) return kMPIntModulusZero;
  if (MPIntCompare(a, modulus) >= 0) return kMPIntNotReduced;
  // Invariant: r_i = t_i * a (mod m), starting from r0 = m, t0 = 0 and r1 = a, t1 = 1.
  ScopedMPInt r0, r1, q, rest;
  SignedMPInt t0, t1, t2;
  int status = MPIntCopy(modulus, r0.get());
  if (!status) status = MPIntCopy(a, r1.get());
  if (!status) status = MPIntSetWord(0, t0.magnitude.get());
  if (!status) status = MPIntSetWord(1, t1.magnitude.get());
  while (!status && !IsZero(r1.get())) {
    status = MPIntDivMod(r0.get(), r1.get(), q.get(), rest.get());
    if (!status) status = SubtractScaled(t0, q.get(), t1, t2);
    if (status) break;
    MoveInto(r1.get(), r0.get());
    MoveInto(rest.get(), r1.get());
    Swap(t0, t1);  // t0 <- t1
    Swap(t1, t2);  // t1 <- t2
  }
  if (status) return status;
  // r0 is now gcd(a, m).
  if (!(r0->used == 1 && r0->limbs[0] == 1)) return kMPIntNoInverse;
  if (int s = MPIntMod(t0.magnitude.get(), modulus, t0.magnitude.get())) return s;
  if (t0.negative && !IsZero(t0.magnitude.get())) {
    if (int s = MPIntSub(modulus, t0.magnitude.get(), t0.magnitude.get())) return s;
  }
  MoveInto(t0.magnitude.get(), result);
  return 0;
}

}  // namespace crypto

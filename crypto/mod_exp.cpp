// Montgomery exponentiation. The products run on 64-bit words (two limbs of MPInt each), which
// halves the word count of the quadratic loops against 32-bit limbs; the result is the same.
#include "crypto/mod_exp.h"

#include "crypto/mp_int_internal.h"
#include "crypto/toolkit_status.h"

namespace crypto {

using namespace mp_detail;

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr int kMaxWindow = 4;

// -n^-1 mod 2^64 for odd n, by Newton iteration (each step doubles the correct low bits).
u64 MontgomeryConstant(u64 n0) {
  u64 inv = n0;  // correct to 3 bits for odd n
  for (int i = 0; i < 5; ++i) inv *= 2 - n0 * inv;
  return ~inv + 1;
}

// Montgomery arithmetic modulo an odd n of s 64-bit words, R = 2^(64 s): the full product is
// formed first (squares take the shortcut of counting each cross product once), then reduced.
class Montgomery {
 public:
  // scratch: 2 s + 1 words.
  Montgomery(const u64* n, int s, u64* scratch) : m_n(n), m_s(s), m_t(scratch) {
    m_n0 = MontgomeryConstant(n[0]);
  }

  // r = a b R^-1 mod n for a, b < n. r may alias a or b.
  void Multiply(u64* r, const u64* a, const u64* b) const {
    const int s = m_s;
    u64* t = m_t;
    for (int i = 0; i < 2 * s + 1; ++i) t[i] = 0;
    for (int i = 0; i < s; ++i) {
      u64 carry = 0;
      const u64 bi = b[i];
      u64* row = t + i;
      for (int j = 0; j < s; ++j) {
        u128 p = static_cast<u128>(a[j]) * bi + row[j] + carry;
        row[j] = static_cast<u64>(p);
        carry = static_cast<u64>(p >> 64);
      }
      row[s] = carry;
    }
    Reduce(r);
  }

  // r = a a R^-1 mod n. r may alias a.
  void Square(u64* r, const u64* a) const {
    const int s = m_s;
    u64* t = m_t;
    for (int i = 0; i < 2 * s + 1; ++i) t[i] = 0;
    // Cross products a_i a_j, i < j.
    for (int i = 0; i < s - 1; ++i) {
      u64 carry = 0;
      const u64 ai = a[i];
      u64* row = t + 2 * i + 1;
      const u64* rest = a + i + 1;
      const int count = s - i - 1;
      for (int j = 0; j < count; ++j) {
        u128 p = static_cast<u128>(rest[j]) * ai + row[j] + carry;
        row[j] = static_cast<u64>(p);
        carry = static_cast<u64>(p >> 64);
      }
      row[count] = carry;
    }
    // Double them and add the squares a_i^2.
    u64 shifted = 0;
    u64 carry = 0;
    for (int i = 0; i < s; ++i) {
      u128 sq = static_cast<u128>(a[i]) * a[i];
      u64 lo = t[2 * i], hi = t[2 * i + 1];
      u64 dlo = (lo << 1) | shifted;
      u64 dhi = (hi << 1) | (lo >> 63);
      shifted = hi >> 63;
      u128 x = static_cast<u128>(dlo) + static_cast<u64>(sq) + carry;
      t[2 * i] = static_cast<u64>(x);
      x = static_cast<u128>(dhi) + static_cast<u64>(sq >> 64) + static_cast<u64>(x >> 64);
      t[2 * i + 1] = static_cast<u64>(x);
      carry = static_cast<u64>(x >> 64);
    }
    t[2 * s] = carry + shifted;
    Reduce(r);
  }

 private:
  // r = t R^-1 mod n for the 2s-word t < n R in the scratch.
  void Reduce(u64* r) const {
    const int s = m_s;
    u64* t = m_t;
    u64 extra = 0;  // carry above t[i + s] between rows
    for (int i = 0; i < s; ++i) {
      const u64 m = t[i] * m_n0;
      u64 carry = 0;
      u64* row = t + i;
      for (int j = 0; j < s; ++j) {
        u128 p = static_cast<u128>(m) * m_n[j] + row[j] + carry;
        row[j] = static_cast<u64>(p);
        carry = static_cast<u64>(p >> 64);
      }
      u128 top = static_cast<u128>(row[s]) + carry + extra;
      row[s] = static_cast<u64>(top);
      extra = static_cast<u64>(top >> 64);
    }
    // The value t[s..2s-1] plus extra 2^(64 s) is below 2n: subtract n once when it is >= n.
    const u64* high = t + s;
    bool subtract = extra != 0;
    if (!subtract) {
      subtract = true;
      for (int j = s - 1; j >= 0; --j) {
        if (high[j] != m_n[j]) {
          subtract = high[j] > m_n[j];
          break;
        }
      }
    }
    if (subtract) {
      u64 borrow = 0;
      for (int j = 0; j < s; ++j) {
        u128 d = static_cast<u128>(high[j]) - m_n[j] - borrow;
        r[j] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) & 1;
      }
    } else {
      for (int j = 0; j < s; ++j) r[j] = high[j];
    }
  }

  const u64* m_n;
  int m_s;
  u64* m_t;
  u64 m_n0;
};

void PackWords(const MPInt* x, int s, u64* out) {
  for (int i = 0; i < s; ++i) {
    u64 lo = 2 * i < x->used ? x->limbs[2 * i] : 0;
    u64 hi = 2 * i + 1 < x->used ? x->limbs[2 * i + 1] : 0;
    out[i] = lo | (hi << 32);
  }
}

// x * R mod n in packed words.
int ToMontgomery(const MPInt* x, const MPInt* modulus, int s, u64* out) {
  ScopedMPInt shifted;
  if (int status = MPIntCopy(x, shifted.get())) return status;
  if (int status = MPIntShiftLeftLimbs(2 * s, shifted.get())) return status;
  if (int status = MPIntMod(shifted.get(), modulus, shifted.get())) return status;
  PackWords(shifted.get(), s, out);
  return 0;
}

int WindowWidth(int32_t exponentBits) {
  if (exponentBits >= 64) return 4;
  if (exponentBits >= 16) return 3;
  if (exponentBits >= 4) return 2;
  return 1;
}

bool Cancelled(const SurrenderContext* surrender) { return CheckSurrender(surrender) != kLowOk; }

int Bit(const MPInt* x, int32_t bit) {
  int flag = 0;
  MPIntTestBit(static_cast<uint32_t>(bit), x, &flag);
  return flag;
}

}  // namespace

int ModExp(const MPInt* base, const MPInt* exponent, const MPInt* modulus, MPInt* result,
           const SurrenderContext* surrender) {
  if (Cancelled(surrender)) return kLowCancelled;
  if ((modulus->limbs[0] & 1) == 0) return kLowKeySize;
  if (MPIntCompare(base, modulus) >= 0) return kLowData;

  const int s = (modulus->used + 1) / 2;
  const int32_t bits = MPIntBitLength(exponent);
  const int w = WindowWidth(bits);
  const int entries = 1 << w;

  // Packed modulus, the table of powers, the accumulator and the multiplication scratch.
  WipedArray<u64> words(s * (entries + 2) + 2 * s + 1);
  if (!words.ok()) return kLowNoMemory;
  u64* n = words.data();
  u64* table = n + s;
  u64* acc = table + s * entries;
  u64* scratch = acc + s;
  bool present[1 << kMaxWindow] = {};
  auto entry = [&](int i) { return table + s * i; };

  PackWords(modulus, s, n);
  Montgomery mont(n, s, scratch);
  ScopedMPInt one;
  if (MPIntSetWord(1, one.get())) return kLowNoMemory;
  if (ToMontgomery(one.get(), modulus, s, entry(0))) return kLowNoMemory;
  if (ToMontgomery(base, modulus, s, entry(1))) return kLowNoMemory;
  present[0] = present[1] = true;
  for (int i = 2; i < entries; i *= 2) {
    mont.Square(entry(i), entry(i / 2));
    present[i] = true;
  }
  if (Cancelled(surrender)) return kLowCancelled;

  // Any other entry is made on first use from entries already present.
  auto ensure = [&](int index) {
    if (present[index]) return;
    for (int j = 1; j < index; ++j) {
      if (present[j] && present[index - j]) {
        mont.Multiply(entry(index), entry(j), entry(index - j));
        present[index] = true;
        return;
      }
    }
    int high = 1;
    while (high * 2 <= index) high *= 2;
    int made = high;
    for (int b = high / 2; b > 0; b /= 2) {
      if (!(index & b)) continue;
      if (!present[made + b]) {
        mont.Multiply(entry(made + b), entry(made), entry(b));
        present[made + b] = true;
      }
      made += b;
    }
  };

  // Fixed windows from the top bit; the first one is shorter when bits is not a multiple of w.
  int32_t bit = bits - 1;
  int first = bits % w == 0 ? w : bits % w;
  int window = 0;
  for (int i = 0; i < first; ++i, --bit) window = (window << 1) | Bit(exponent, bit);
  ensure(window);
  for (int j = 0; j < s; ++j) acc[j] = entry(window)[j];
  while (bit >= 0) {
    if (Cancelled(surrender)) return kLowCancelled;
    window = 0;
    for (int i = 0; i < w; ++i, --bit) {
      mont.Square(acc, acc);
      window = (window << 1) | Bit(exponent, bit);
    }
    if (window != 0) {
      ensure(window);
      mont.Multiply(acc, acc, entry(window));
    }
  }

  // Leave Montgomery form: multiply by 1.
  u64* plainOne = entry(0);  // no longer needed as R mod n
  for (int j = 0; j < s; ++j) plainOne[j] = j == 0 ? 1 : 0;
  mont.Multiply(acc, acc, plainOne);

  LimbBuffer limbs(2 * s);
  if (!limbs.ok()) return kLowNoMemory;
  for (int j = 0; j < s; ++j) {
    limbs[2 * j] = static_cast<uint32_t>(acc[j]);
    limbs[2 * j + 1] = static_cast<uint32_t>(acc[j] >> 32);
  }
  return SetFromLimbs(limbs.data(), 2 * s, result) ? kLowNoMemory : kLowOk;
}

}  // namespace crypto

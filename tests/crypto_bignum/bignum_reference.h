#pragma once
// Test helpers: conversions between MPInt and OpenSSL's BIGNUM (the reference), and random
// operands whose bytes favour 00 and FF runs so that carries, borrows and quotient corrections
// are exercised.
#include <openssl/bn.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "crypto/mp_int.h"

namespace bignum_test {

struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using BnCtx = std::unique_ptr<BN_CTX, CtxFree>;

// An MPInt owned by the test.
class Int {
 public:
  Int() { crypto::MPIntInit(&m_value); }
  explicit Int(const std::vector<uint8_t>& octets) : Int() {
    crypto::MPIntFromOctets(octets.data(), static_cast<uint32_t>(octets.size()), &m_value);
  }
  ~Int() { crypto::MPIntDestroy(&m_value); }
  Int(const Int&) = delete;
  Int& operator=(const Int&) = delete;
  crypto::MPInt* get() { return &m_value; }
  const crypto::MPInt* get() const { return &m_value; }

  std::vector<uint8_t> Octets() const {
    std::vector<uint8_t> out(4 * static_cast<size_t>(m_value.used) + 1);
    uint32_t length = 0;
    crypto::MPIntToOctets(&m_value, static_cast<uint32_t>(out.size()), &length, out.data());
    out.resize(length);
    return out;
  }

 private:
  crypto::MPInt m_value;
};

inline Bn ToBn(const std::vector<uint8_t>& octets) {
  return Bn(BN_bin2bn(octets.data(), static_cast<int>(octets.size()), nullptr));
}

// Minimal big-endian octets of a BIGNUM, zero as the single octet 00 (as MPIntToOctets).
inline std::vector<uint8_t> FromBn(const BIGNUM* b) {
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(b)));
  BN_bn2bin(b, out.data());
  if (out.empty()) out.push_back(0);
  return out;
}

// Random value of exactly `bits` bits (top bit set), big-endian.
inline std::vector<uint8_t> RandomOctets(std::mt19937_64& rng, int bits) {
  std::vector<uint8_t> out(static_cast<size_t>((bits + 7) / 8));
  int style = static_cast<int>(rng() % 4);
  for (auto& byte : out) {
    uint64_t pick = rng();
    if (style == 0 || pick % 4 != 0) {
      byte = static_cast<uint8_t>(pick >> 8);
    } else {
      byte = (pick >> 8) % 2 ? 0xFF : 0x00;
    }
  }
  int topBits = bits % 8 == 0 ? 8 : bits % 8;
  out[0] &= static_cast<uint8_t>((1u << topBits) - 1);
  out[0] |= static_cast<uint8_t>(1u << (topBits - 1));
  return out;
}

}  // namespace bignum_test

/*
 * Implements single DES using bit-table permutations on 64-bit integers. The key schedule applies
 * PC1 to the 8-byte key, rotates the two 28-bit halves each round and applies PC2, giving sixteen
 * 48-bit round keys. The block function runs the initial permutation, sixteen Feistel rounds with
 * those keys in stored order, and the final permutation. Decryption reuses the same block function
 * with a schedule built in reverse.
 */
#include "crypto/des.h"

#include <cstddef>

#include "crypto/des_tables.h"

namespace crypto {

namespace {

// Picks bits of `in` (inBits wide) by the 1-based positions of `table`, most significant first.
template <std::size_t N>
uint64_t Permute(uint64_t in, int inBits, const uint8_t (&table)[N]) {
  uint64_t out = 0;
  // Table positions count from 1 at the most significant bit, so position p is bit inBits - p;
  // with inBits 64, position 1 is bit 63.
  for (std::size_t i = 0; i < N; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1);
  return out;
}

// The mask drops the bits rotated past bit 27.
uint32_t Rotl28(uint32_t v, int n) { return ((v << n) | (v >> (28 - n))) & 0x0fffffff; }

uint32_t Feistel(uint32_t r, uint64_t roundKey) {
  const uint64_t x = Permute(r, 32, des_tables::kE) ^ roundKey;
  uint32_t s = 0;
  for (int box = 0; box < 8; ++box) {
    // The 48-bit value is cut into eight 6-bit groups, the first box taking the top group. The
    // outer two bits pick the row and the middle four the column; for example, 100101 gives row 3,
    // column 2.
    const unsigned six = static_cast<unsigned>(x >> (42 - 6 * box)) & 0x3f;
    const unsigned row = ((six >> 4) & 2) | (six & 1);
    const unsigned column = (six >> 1) & 0xf;
    s = (s << 4) | des_tables::kS[box][row * 16 + column];
  }
  return static_cast<uint32_t>(Permute(s, 32, des_tables::kP));
}

uint64_t Load(const unsigned char b[8]) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

}  // namespace

void DESMakeKeySchedule(const unsigned char key[8], bool decrypt, DESKeySchedule* schedule) {
  const uint64_t cd = Permute(Load(key), 64, des_tables::kPC1);
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0fffffff;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0fffffff;
  for (int round = 0; round < 16; ++round) {
    c = Rotl28(c, des_tables::kShifts[round]);
    d = Rotl28(d, des_tables::kShifts[round]);
    const uint64_t k = Permute((uint64_t{c} << 28) | d, 56, des_tables::kPC2);
    // A reversed schedule lets DESProcessBlock decrypt without any change of its own.
    schedule->roundKey[decrypt ? 15 - round : round] = k;
  }
}

void DESProcessBlock(const DESKeySchedule& schedule, const unsigned char in[8], unsigned char out[8]) {
  const uint64_t permuted = Permute(Load(in), 64, des_tables::kIP);
  uint32_t l = static_cast<uint32_t>(permuted >> 32);
  uint32_t r = static_cast<uint32_t>(permuted);
  for (int round = 0; round < 16; ++round) {
    const uint32_t next = l ^ Feistel(r, schedule.roundKey[round]);
    l = r;
    r = next;
  }
  // The halves go in swapped, R before L, undoing the exchange made by the last round.
  const uint64_t result = Permute((uint64_t{r} << 32) | l, 64, des_tables::kFP);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(result >> (56 - 8 * i));
}

}  // namespace crypto

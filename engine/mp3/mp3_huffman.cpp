#include "engine/mp3/mp3_huffman.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {
// An entry is a leaf (the code's full length in bits 8-15, its value in bits 0-7) or, with
// kSubLevel set, a link to the next level (its index bits in 24-28, its start in 0-23).
constexpr uint32_t kSubLevel = 0x80000000u;
constexpr unsigned kLevelBits = 8;
// Where no code matches (the code tables are complete, so only for broken tables): a length
// past any window, as the stream cannot be followed from there.
constexpr unsigned kNoCodeLength = 32;

uint32_t Leaf(unsigned length, unsigned value) { return (length << 8) | value; }
}  // namespace

const CMp3Huffman& CMp3Huffman::Instance() {
  static const CMp3Huffman instance;
  return instance;
}

CMp3Huffman::CMp3Huffman() {
  for (unsigned list = 0; list < 34; ++list)
    if (kHuffmanCodeLists[list].codes) Build(list);
  BuildQuadEntries();
  BuildQuadRuns();
  for (unsigned table = 0; table < kFirstEscapeTable; ++table)
    if (kHuffmanCodeLists[kHuffmanCodeListOf[table]].codes) BuildFastPairs(kHuffmanCodeListOf[table]);
  for (unsigned table = kFirstEscapeTable; table < 32; ++table) BuildEscapePairs(table);
  for (unsigned table = 0; table < 32; ++table) {
    const Table& codes = m_tables[kHuffmanCodeListOf[table]];
    if (table >= kFirstEscapeTable)
      m_pairEntriesOf[table] = m_escapeEntries.data() + (size_t{table - kFirstEscapeTable} << kFastBits);
    else if (!codes.empty)
      m_pairEntriesOf[table] = m_fastEntries.data() + codes.fast;
  }
}

void CMp3Huffman::BuildQuadEntries() {
  for (unsigned table = 0; table < 2; ++table) {
    for (uint32_t bits = 0; bits < (1u << kQuadBits); ++bits) {
      int values[4];
      const unsigned used = Quad(bits << (32 - kQuadBits), 32 + table, values);
      uint16_t entry = static_cast<uint16_t>(used);
      for (int i = 0; i < 4; ++i) entry |= static_cast<uint16_t>((values[i] & 3) << (8 + 2 * i));
      m_quadEntries[table][bits] = entry;
    }
  }
}

void CMp3Huffman::BuildQuadRuns() {
  static_assert(kQuadRunBits >= kQuadBits, "every run holds at least one quadruple");
  static_assert(kQuadRunLength <= 3, "a run's count takes two bits and its values three bytes");
  m_quadRuns.assign(size_t{2} << kQuadRunBits, 0);
  for (unsigned table = 0; table < 2; ++table) {
    for (uint32_t bits = 0; bits < (1u << kQuadRunBits); ++bits) {
      uint32_t entry = 0;
      unsigned used = 0;
      unsigned count = 0;
      while (count < kQuadRunLength) {
        const unsigned single = m_quadEntries[table][((bits << used) >> (kQuadRunBits - kQuadBits)) & ((1u << kQuadBits) - 1)];
        if (used + (single & 63) > kQuadRunBits) break;
        entry |= (single >> 8) << (8 + 8 * count);
        used += single & 63;
        ++count;
      }
      m_quadRuns[(size_t{table} << kQuadRunBits) + bits] = entry | used | (count << 6);
    }
  }
  for (unsigned table = 0; table < 2; ++table) m_quadRunsOf[table] = m_quadRuns.data() + (size_t{table} << kQuadRunBits);
}

void CMp3Huffman::Build(unsigned list) {
  const HuffmanCodeList& codes = kHuffmanCodeLists[list];
  std::vector<Code> all;
  size_t longest = 0;
  for (unsigned value = 0; value < codes.count; ++value) {
    // Pairs are stored as x * 16 + y whatever the table's size; quadruples as their 4 bits.
    unsigned stored = codes.size ? (value / codes.size) * 16 + value % codes.size : value;
    all.emplace_back(codes.codes[value], stored);
    longest = std::max(longest, all.back().first.size());
  }
  Table& table = m_tables[list];
  table.empty = false;
  table.longest = static_cast<unsigned>(longest);
  table.rootBits = std::min(table.longest, kLevelBits);
  table.root = BuildLevel(all, 0, table.rootBits);
}

uint32_t CMp3Huffman::BuildLevel(const std::vector<Code>& codes, unsigned depth, unsigned bits) {
  const uint32_t start = static_cast<uint32_t>(m_entries.size());
  m_entries.resize(start + (size_t{1} << bits), Leaf(kNoCodeLength, 0));
  auto indexOf = [&](const std::string& code, unsigned n) {
    uint32_t index = 0;
    for (unsigned i = 0; i < n; ++i) index = index * 2 + static_cast<uint32_t>(code[depth + i] - '0');
    return index;
  };
  std::map<uint32_t, std::vector<Code>> longer;  // by their next bits
  for (const Code& code : codes) {
    const unsigned rest = static_cast<unsigned>(code.first.size()) - depth;
    if (rest > bits) {
      longer[indexOf(code.first, bits)].push_back(code);
      continue;
    }
    // A code shorter than the level owns every entry that starts with it.
    const uint32_t first = indexOf(code.first, rest) << (bits - rest);
    const uint32_t leaf = Leaf(static_cast<unsigned>(code.first.size()), code.second);
    std::fill_n(m_entries.begin() + start + first, size_t{1} << (bits - rest), leaf);
  }
  for (const auto& [index, group] : longer) {
    size_t longest = 0;
    for (const Code& code : group) longest = std::max(longest, code.first.size());
    const unsigned subBits = std::min<unsigned>(static_cast<unsigned>(longest) - depth - bits, kLevelBits);
    const uint32_t sub = BuildLevel(group, depth + bits, subBits);
    m_entries[start + index] = kSubLevel | (subBits << 24) | sub;
  }
  return start;
}

inline uint32_t CMp3Huffman::Lookup(uint32_t window, const Table& table, unsigned* length) const {
  // The longest code has 19 bits, so every level's index lies within the 32-bit window.
  const uint32_t* entries = m_entries.data();
  unsigned used = table.rootBits;
  uint32_t entry = entries[table.root + (window >> (32 - used))];
  while (entry & kSubLevel) {
    const unsigned bits = (entry >> 24) & 31;
    entry = entries[(entry & 0xFFFFFF) + ((window << used) >> (32 - bits))];
    used += bits;
  }
  *length = (entry >> 8) & 0xFF;
  return entry & 0xFF;
}

namespace {
// Applies the sign bit that follows a nonzero value (none follows a zero), without a branch:
// the bits are the window shifted by used, so used may reach 32.
inline int Signed(int v, uint64_t window, unsigned& used) {
  const int nonzero = v != 0;
  const int negative = static_cast<int>((window << used) >> 31) & 1 & nonzero;
  used += static_cast<unsigned>(nonzero);
  return (v ^ -negative) + negative;
}
}  // namespace

void CMp3Huffman::BuildFastPairs(unsigned list) {
  Table& table = m_tables[list];
  table.fast = static_cast<uint32_t>(m_fastEntries.size());
  m_fastEntries.resize(m_fastEntries.size() + (size_t{1} << kFastBits), 0);
  for (uint32_t bits = 0; bits < (1u << kFastBits); ++bits) {
    const uint32_t window = bits << (32 - kFastBits);
    unsigned used = 0;
    const uint32_t value = Lookup(window, table, &used);
    if (used > kFastBits) continue;
    const int vx = Signed(static_cast<int>(value >> 4), window, used);
    const int vy = Signed(static_cast<int>(value & 15), window, used);
    if (used > kFastBits) continue;
    m_fastEntries[table.fast + bits] =
        static_cast<uint16_t>(used | ((static_cast<unsigned>(vx) & 31) << 6) | ((static_cast<unsigned>(vy) & 31) << 11));
  }
}

void CMp3Huffman::BuildEscapePairs(unsigned table) {
  const Table& codes = m_tables[kHuffmanCodeListOf[table]];
  const unsigned linbits = kHuffmanLinbits[table];
  const size_t first = (table - kFirstEscapeTable) << kFastBits;
  m_escapeEntries.resize(first + (size_t{1} << kFastBits), 0);
  for (uint32_t bits = 0; bits < (1u << kFastBits); ++bits) {
    unsigned length = 0;
    const uint32_t value = Lookup(bits << (32 - kFastBits), codes, &length);
    if (length > kFastBits) continue;
    const unsigned x = value >> 4, y = value & 15;
    const unsigned total = length + (x == 15 ? linbits : 0) + (y == 15 ? linbits : 0) + (x != 0) + (y != 0);
    m_escapeEntries[first + bits] = static_cast<uint16_t>(total | (x << 6) | (y << 10));
  }
}

void CMp3Huffman::DecodePairs(BitReader& bits, unsigned table, int* values, unsigned count) const {
  const Table& codes = m_tables[kHuffmanCodeListOf[table]];
  if (codes.empty) {
    std::fill(values, values + 2 * count, 0);
    return;
  }
  const unsigned linbits = kHuffmanLinbits[table];
  // The window holds the next bits at its top: each code shifts its bits out, so that the next
  // look-up waits only for the shift and not for a position to be added up. used counts the bits
  // taken since the window was read, of the 64 it held.
  BitReader reader = bits;  // a local copy keeps the position in a register
  uint64_t window = reader.Peek64();
  unsigned used = 0;
  auto refill = [&] {
    reader.Skip(used);
    window = reader.Peek64();
    used = 0;
  };
  auto drop = [&](unsigned n) {
    window <<= n;
    used += n;
  };
  // The next n bits, 0 < n <= 32, which the window holds.
  auto take = [&](unsigned n) {
    const uint64_t v = window >> (64 - n);
    drop(n);
    return static_cast<int>(v);
  };
  // The sign bit that follows a nonzero value (none follows a zero), without a branch.
  auto sign = [&](int v) {
    const int nonzero = v != 0;
    const int negative = static_cast<int>(window >> 63) & nonzero;
    drop(static_cast<unsigned>(nonzero));
    return (v ^ -negative) + negative;
  };
  // A pair whose code is longer than the fast look-ups take, through the code tree.
  auto slowPair = [&](int* out) __attribute__((always_inline)) {
    if (used + codes.longest + 2 > 64) refill();
    unsigned length = 0;
    const uint32_t value = Lookup(static_cast<uint32_t>(window >> 32), codes, &length);
    drop(length);
    int vx = static_cast<int>(value >> 4);
    int vy = static_cast<int>(value & 15);
    if (linbits && (vx == 15 || vy == 15)) {
      // Linbits and signs follow the code: at most 2 * (13 + 1) bits.
      if (used + 2 * (linbits + 1) > 64) refill();
      if (vx == 15) vx += take(linbits);
      vx = sign(vx);
      if (vy == 15) vy += take(linbits);
      vy = sign(vy);
    } else {
      vx = sign(vx);
      vy = sign(vy);
    }
    out[0] = vx;
    out[1] = vy;
  };

  if (linbits == 0) {
    const uint16_t* fast = m_pairEntriesOf[table];
    for (unsigned pair = 0; pair < count; ++pair, values += 2) {
      // The fast entry needs only its kFastBits in the window; a longer code refills first.
      if (used + kFastBits > 64) refill();
      const unsigned entry = fast[window >> (64 - kFastBits)];
      if (entry == 0) {
        slowPair(values);
        continue;
      }
      drop(entry & 63);
      values[0] = static_cast<int>(entry << 21) >> 27;
      values[1] = static_cast<int>(entry << 16) >> 27;
    }
  } else {
    const uint16_t* escapes = m_pairEntriesOf[table];
    // A value's tail: its linbits (n of them, none when n is 0) at the top of tail, then its sign
    // when it is not zero. Without branches: whether a value escapes is as good as random.
    auto escaped = [](unsigned value, unsigned n, unsigned nonzero, uint64_t& tail) {
      const int magnitude = static_cast<int>(value + ((tail >> 1) >> (63 - n)));
      tail <<= n;
      const int negative = static_cast<int>(tail >> 63) & static_cast<int>(nonzero);
      tail <<= nonzero;
      return (magnitude ^ -negative) + negative;
    };
    const unsigned longestPair = kFastBits + 2 * (linbits + 1);
    for (unsigned pair = 0; pair < count; ++pair, values += 2) {
      if (used + longestPair > 64) refill();
      const unsigned entry = escapes[window >> (64 - kFastBits)];
      if (entry == 0) {
        slowPair(values);
        continue;
      }
      const unsigned total = entry & 63;
      const unsigned x = (entry >> 6) & 15, y = (entry >> 10) & 15;
      const unsigned nx = x == 15 ? linbits : 0, ny = y == 15 ? linbits : 0;
      const unsigned sx = x != 0, sy = y != 0;
      uint64_t tail = window << (total - nx - ny - sx - sy);  // past the code
      values[0] = escaped(x, nx, sx, tail);
      values[1] = escaped(y, ny, sy, tail);
      drop(total);
    }
  }
  reader.Skip(used);
  bits = reader;
}

unsigned CMp3Huffman::Quad(uint32_t window, unsigned table, int* out) const {
  // Codes have at most 6 bits, so the four signs are in the same look.
  unsigned used = 0;
  const uint32_t value = Lookup(window, m_tables[table], &used);
  for (int i = 0; i < 4; ++i) out[i] = Signed(static_cast<int>((value >> (3 - i)) & 1), window, used);
  return used;
}

void CMp3Huffman::DecodeQuad(BitReader& bits, unsigned table, int* out) const {
  bits.Skip(Quad(bits.Peek(32), table, out));
}

namespace {
// The four values of every quadruple entry's low byte (two bits each: 0, 1 or 3 for -1).
struct QuadValues {
  int32_t values[256][4];
  QuadValues() {
    for (unsigned byte = 0; byte < 256; ++byte)
      for (unsigned k = 0; k < 4; ++k) values[byte][k] = static_cast<int32_t>(byte << (30 - 2 * k)) >> 30;
  }
};
const QuadValues kQuadValues;
}  // namespace

unsigned CMp3Huffman::DecodeQuads(BitReader& bits, unsigned table, size_t end, int* values, unsigned first) const {
  const uint16_t* entries = m_quadEntries[table & 1];
  const uint32_t* runs = m_quadRunsOf[table & 1];
  BitReader reader = bits;
  uint64_t window = reader.Peek64();
  unsigned used = 0;
  unsigned i = first;
  // Bits of part 3 left from where the window was read.
  size_t left = end > reader.Position() ? end - reader.Position() : 0;
  while (used < left && i <= 572) {
    if (used + kQuadRunBits > 64) {
      reader.Skip(used);
      left -= used;
      window = reader.Peek64();
      used = 0;
    }
    // A run whose quadruples all end within part 3 and whose values (all kQuadRunLength slots,
    // zero past its count) fit in the lines is kept whole; else one quadruple at a time.
    const uint32_t run = runs[window >> (64 - kQuadRunBits)];
    if (used + (run & 63) <= left && i + 4 * kQuadRunLength <= 576) {
      window <<= run & 63;
      used += run & 63;
      for (unsigned k = 0; k < kQuadRunLength; ++k)
        std::memcpy(values + i + 4 * k, kQuadValues.values[(run >> (8 + 8 * k)) & 0xFF], sizeof(kQuadValues.values[0]));
      i += 4 * ((run >> 6) & 3);
      continue;
    }
    const unsigned entry = entries[window >> (64 - kQuadBits)];
    window <<= entry & 63;
    used += entry & 63;
    std::memcpy(values + i, kQuadValues.values[entry >> 8], sizeof(kQuadValues.values[0]));
    if (used > left) {
      std::fill(values + i, values + i + 4, 0);  // ends beyond part 3: not part of this granule
      break;
    }
    i += 4;
  }
  reader.Skip(used);
  bits = reader;
  return i;
}

}  // namespace engine::mp3

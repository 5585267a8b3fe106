#include "engine/mp3/mp3_huffman.h"

#include <algorithm>
#include <cstring>

#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {
constexpr uint32_t kLeafShift = 16;
uint32_t Leaf(unsigned length, unsigned value) { return (length << kLeafShift) | value; }
}  // namespace

const CMp3Huffman& CMp3Huffman::Instance() {
  static const CMp3Huffman instance;
  return instance;
}

CMp3Huffman::CMp3Huffman() {
  for (unsigned list = 0; list < 34; ++list)
    if (kHuffmanCodeLists[list].codes) Build(list);
}

void CMp3Huffman::Build(unsigned list) {
  const HuffmanCodeList& codes = kHuffmanCodeLists[list];
  Tree& tree = m_trees[list];
  tree.empty = false;
  tree.root = static_cast<uint32_t>(m_nodes.size() / 4);
  m_nodes.insert(m_nodes.end(), 4, 0);
  for (unsigned value = 0; value < codes.count; ++value) {
    const char* code = codes.codes[value];
    unsigned length = static_cast<unsigned>(std::strlen(code));
    // Pairs are stored as x * 16 + y whatever the table's size; quadruples as their 4 bits.
    unsigned stored = codes.size ? (value / codes.size) * 16 + value % codes.size : value;
    uint32_t node = tree.root;
    unsigned pos = 0;
    while (length - pos > 2) {
      unsigned two = static_cast<unsigned>((code[pos] - '0') * 2 + (code[pos + 1] - '0'));
      uint32_t& entry = m_nodes[node * 4 + two];
      if (entry == 0) {
        entry = static_cast<uint32_t>(m_nodes.size() / 4);
        m_nodes.insert(m_nodes.end(), 4, 0);
      }
      node = m_nodes[node * 4 + two];
      pos += 2;
    }
    if (length - pos == 2) {
      unsigned two = static_cast<unsigned>((code[pos] - '0') * 2 + (code[pos + 1] - '0'));
      m_nodes[node * 4 + two] = Leaf(length, stored);
    } else {
      // A code ending on the first of the two bits owns both entries of that bit.
      unsigned high = static_cast<unsigned>(code[pos] - '0') * 2;
      m_nodes[node * 4 + high] = Leaf(length, stored);
      m_nodes[node * 4 + high + 1] = Leaf(length, stored);
    }
  }
}

uint32_t CMp3Huffman::Walk(uint32_t window, const Tree& tree, unsigned* length) const {
  // The longest code has 19 bits: one look at 32 bits covers the whole walk.
  const uint32_t* nodes = m_nodes.data();
  uint32_t node = tree.root;
  for (unsigned used = 0; used < 32; used += 2) {
    const uint32_t entry = nodes[node * 4 + ((window >> (30 - used)) & 3)];
    if (entry >> kLeafShift) {
      *length = entry >> kLeafShift;
      return entry & 0xFFFF;
    }
    if (entry == 0) break;  // cannot happen with complete code tables
    node = entry;
  }
  *length = 32;
  return 0;
}

void CMp3Huffman::DecodePairs(BitReader& bits, unsigned table, int* values, unsigned count) const {
  const Tree& tree = m_trees[kHuffmanCodeListOf[table]];
  if (tree.empty) {
    std::fill(values, values + 2 * count, 0);
    return;
  }
  const unsigned linbits = kHuffmanLinbits[table];
  for (unsigned pair = 0; pair < count; ++pair, values += 2) {
    uint32_t window = bits.Peek(32);
    unsigned used = 0;
    const uint32_t value = Walk(window, tree, &used);
    int vx = static_cast<int>(value >> 4);
    int vy = static_cast<int>(value & 15);
    // Linbits and signs follow the code; a second look is needed only when they may not fit
    // in what is left of the first (at most 2 * (13 + 1) bits).
    if (linbits && used + 2 * (linbits + 1) > 32) {
      bits.Skip(used);
      window = bits.Peek(32);
      used = 0;
    }
    auto take = [&](unsigned n) {
      uint32_t v = (window << used) >> (32 - n);
      used += n;
      return static_cast<int>(v);
    };
    if (linbits && vx == 15) vx += take(linbits);
    if (vx && take(1)) vx = -vx;
    if (linbits && vy == 15) vy += take(linbits);
    if (vy && take(1)) vy = -vy;
    bits.Skip(used);
    values[0] = vx;
    values[1] = vy;
  }
}

void CMp3Huffman::DecodeQuad(BitReader& bits, unsigned table, int* out) const {
  // Codes have at most 6 bits, so the four signs are in the same look.
  uint32_t window = bits.Peek(32);
  unsigned used = 0;
  uint32_t value = Walk(window, m_trees[table], &used);
  for (int i = 0; i < 4; ++i) {
    int v = static_cast<int>((value >> (3 - i)) & 1);
    if (v) {
      if ((window << used) >> 31) v = -v;
      ++used;
    }
    out[i] = v;
  }
  bits.Skip(used);
}

}  // namespace engine::mp3

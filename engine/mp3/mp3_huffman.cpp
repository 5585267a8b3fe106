#include "engine/mp3/mp3_huffman.h"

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

uint32_t CMp3Huffman::Walk(BitReader& bits, const Tree& tree) const {
  size_t start = bits.Position();
  // The longest code has 19 bits; one look at 32 bits covers the whole walk.
  uint32_t window = bits.Peek(32);
  uint32_t node = tree.root;
  for (unsigned used = 0; used < 32; used += 2) {
    uint32_t entry = m_nodes[node * 4 + ((window >> (30 - used)) & 3)];
    if (entry >> kLeafShift) {
      bits.SetPosition(start + (entry >> kLeafShift));
      return entry & 0xFFFF;
    }
    if (entry == 0) break;  // cannot happen with complete code tables
    node = entry;
  }
  bits.SetPosition(start + 32);
  return 0;
}

void CMp3Huffman::DecodePair(BitReader& bits, unsigned table, int* x, int* y) const {
  const Tree& tree = m_trees[kHuffmanCodeListOf[table]];
  if (tree.empty) {
    *x = *y = 0;
    return;
  }
  uint32_t value = Walk(bits, tree);
  int vx = static_cast<int>(value >> 4);
  int vy = static_cast<int>(value & 15);
  if (!vx && !vy) {
    *x = *y = 0;
    return;
  }
  // Linbits and signs take at most 2 * (13 + 1) bits: one look covers them.
  const unsigned linbits = kHuffmanLinbits[table];
  uint32_t window = bits.Peek(32);
  unsigned used = 0;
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
  *x = vx;
  *y = vy;
}

void CMp3Huffman::DecodeQuad(BitReader& bits, unsigned table, int* out) const {
  uint32_t value = Walk(bits, m_trees[table]);
  uint32_t signs = value ? bits.Peek(4) : 0;
  unsigned used = 0;
  for (int i = 0; i < 4; ++i) {
    int v = static_cast<int>((value >> (3 - i)) & 1);
    if (v && ((signs >> (3 - used++)) & 1)) v = -v;
    out[i] = v;
  }
  bits.Skip(used);
}

}  // namespace engine::mp3

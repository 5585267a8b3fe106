#pragma once
// Decoding of one AAC Huffman codebook through a tree of 16-entry nodes: each node is indexed
// by the next four input bits; an entry either names the next node or is a leaf holding the
// code word's length and symbol; only that length is consumed.
#include <cstdint>
#include <vector>

#include "engine/aac/aac_tables.h"
#include "engine/aac/bit_stream.h"

namespace engine::aac {

class HuffmanDecoder {
 public:
  explicit HuffmanDecoder(const HuffmanCodeList& list);

  // The symbol of the next code word, or -1 when the input holds no code word of this book.
  int Decode(CBitStream& bits) const {
    // Most code words are short: one look-up of kDirectBits bits finds them, when the cache
    // already holds that many bits (it never asks the byte source for them).
    if (bits.BufferedBits() >= kDirectBits) {
      const uint16_t direct = m_direct[bits.PeekBits(kDirectBits)];
      if (direct != 0) {
        bits.SkipBits(direct >> kSymbolBits);
        return direct & kSymbolMask;
      }
    }
    // Otherwise the tree, one nibble at a time: a code word of L bits never makes the reader
    // fetch more than L + 3 bits, which the element end marker behind the last code word
    // covers, so the reader never asks for a byte beyond the raw data block.
    uint32_t node = 0;
    for (int depth = 4; depth <= m_depthBits; depth += 4) {
      const uint32_t entry = m_nodes[node * 16 + (bits.PeekBits(depth) & 15)];
      if (entry >= kLeaf) {
        bits.SkipBits(static_cast<int>((entry >> 16) & 0xFF));
        return static_cast<int>(entry & 0xFFFF);
      }
      if (entry == 0) return -1;  // no code word starts with these bits
      node = entry;
    }
    return -1;
  }

 private:
  // Entries from here on are leaves: length (at least 1) in bits 16-23, symbol below.
  static constexpr uint32_t kLeaf = 0x10000;

  // Direct entries: code length (1 to kDirectBits) above the symbol; 0 for a longer code
  // word (or none) starting with these bits.
  static constexpr int kDirectBits = 10;
  static constexpr int kSymbolBits = 9;
  static constexpr uint16_t kSymbolMask = (1u << kSymbolBits) - 1;

  std::vector<uint16_t> m_direct;  // indexed by the next kDirectBits bits
  std::vector<uint32_t> m_nodes;  // 16 entries per node; node 0 is the root
  int m_depthBits = 4;            // the longest code word rounded up to whole nodes
};

}  // namespace engine::aac

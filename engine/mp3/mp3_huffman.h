#pragma once
// Huffman decoding of layer III spectral values: the code tables of ISO/IEC 11172-3 held as
// 4-way trees that are walked two bits at a time.
#include <cstdint>
#include <vector>

#include "engine/bit_reader.h"

namespace engine::mp3 {

class CMp3Huffman {
 public:
  // The trees, built once on first use.
  static const CMp3Huffman& Instance();

  // Decodes count pairs with table selector 0..31 into values (x, y with linbits and signs
  // applied, in turn).
  void DecodePairs(BitReader& bits, unsigned table, int* values, unsigned count) const;
  // Decodes one quadruple with table 32 or 33 (v, w, x, y with signs applied).
  void DecodeQuad(BitReader& bits, unsigned table, int* out) const;

 private:
  CMp3Huffman();
  // An entry is a leaf when its length (bits 16-23) is not zero: the value is in bits 0-15;
  // otherwise bits 0-15 index the next node.
  using Node = uint32_t[4];
  struct Tree {
    uint32_t root = 0;
    bool empty = true;
  };
  // Walks the tree over the first bits of window; *length is the code's length.
  uint32_t Walk(uint32_t window, const Tree& tree, unsigned* length) const;
  void Build(unsigned list);

  std::vector<uint32_t> m_nodes;  // 4 entries per node
  Tree m_trees[34];
};

}  // namespace engine::mp3

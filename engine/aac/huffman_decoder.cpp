#include "engine/aac/huffman_decoder.h"

namespace engine::aac {

HuffmanDecoder::HuffmanDecoder(const HuffmanCodeList& list) {
  int longest = 0;
  for (int i = 0; i < list.count; ++i) longest = list.lengths[i] > longest ? list.lengths[i] : longest;
  m_depthBits = (longest + 3) / 4 * 4;
  m_nodes.assign(16, 0);

  for (int symbol = 0; symbol < list.count; ++symbol) {
    int length = list.lengths[symbol];
    // The code word left-aligned in a whole number of nibbles.
    int padded = (length + 3) / 4 * 4;
    uint32_t code = list.codes[symbol] << (padded - length);
    uint32_t node = 0;
    for (int shift = padded - 4; shift > 0; shift -= 4) {
      uint32_t& entry = m_nodes[node * 16 + ((code >> shift) & 15)];
      if (entry == 0) {
        entry = static_cast<uint32_t>(m_nodes.size() / 16);
        m_nodes.resize(m_nodes.size() + 16, 0);
      }
      node = m_nodes[node * 16 + ((code >> shift) & 15)];
    }
    // The last nibble holds the final 1 to 4 bits; every completion of it is this leaf.
    uint32_t spare = static_cast<uint32_t>(padded - length);
    uint32_t leaf = (static_cast<uint32_t>(length) << 16) | static_cast<uint32_t>(symbol);
    for (uint32_t fill = 0; fill < (1u << spare); ++fill) m_nodes[node * 16 + ((code & 15) | fill)] = leaf;
  }

  // Every code word of up to kDirectBits bits, left-aligned, with each completion of it.
  m_direct.assign(size_t{1} << kDirectBits, 0);
  for (int symbol = 0; symbol < list.count; ++symbol) {
    const int length = list.lengths[symbol];
    if (length < 1 || length > kDirectBits || symbol > kSymbolMask) continue;
    const uint32_t first = list.codes[symbol] << (kDirectBits - length);
    const uint16_t entry = static_cast<uint16_t>((length << kSymbolBits) | symbol);
    for (uint32_t fill = 0; fill < (1u << (kDirectBits - length)); ++fill) m_direct[first | fill] = entry;
  }
}

}  // namespace engine::aac

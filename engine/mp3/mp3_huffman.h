#pragma once
// Huffman decoding of layer III spectral values: the code tables of ISO/IEC 11172-3 turned,
// at first use, into lookup tables indexed by the next bits of the stream (up to 8 at a time,
// with sub-tables for the longer codes).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/bit_reader.h"

namespace engine::mp3 {

class CMp3Huffman {
 public:
  // The tables, built once on first use.
  static const CMp3Huffman& Instance();

  // Decodes count pairs with table selector 0..31 into values (x, y with linbits and signs
  // applied, in turn).
  void DecodePairs(BitReader& bits, unsigned table, int* values, unsigned count) const;
  // Decodes one quadruple with table 32 or 33 (v, w, x, y with signs applied).
  void DecodeQuad(BitReader& bits, unsigned table, int* out) const;
  // Decodes quadruples with table 32 or 33 into values from index first while the stream is
  // before bit end and values has room (index 572 at most); a quadruple that would end past
  // end is left as zeros. Returns the index after the last quadruple kept.
  unsigned DecodeQuads(BitReader& bits, unsigned table, size_t end, int* values, unsigned first) const;

 private:
  CMp3Huffman();
  struct Table {
    uint32_t root = 0;  // first entry of the root level
    unsigned rootBits = 0;
    unsigned longest = 0;  // bits of the longest code
    bool empty = true;
    uint32_t fast = 0;  // pair lists without linbits: first of their entries in m_fastEntries
  };
  // A code, its value and its length so far unmatched.
  using Code = std::pair<std::string, unsigned>;
  // Decodes the code at the top of window: returns its value, *length its length in bits.
  uint32_t Lookup(uint32_t window, const Table& table, unsigned* length) const;
  // Decodes the quadruple at the top of window into out; returns the bits it took.
  unsigned Quad(uint32_t window, unsigned table, int* out) const;
  void Build(unsigned list);
  void BuildQuadEntries();
  void BuildFastPairs(unsigned list);
  void BuildEscapePairs(unsigned table);

  // Most pairs' codes and signs span few bits: one entry per value of the next kFastBits bits
  // holds the bits taken (from bit 0, so that the entry itself is the shift count) and x and y
  // with their signs (five bits each, from bit 6 and 11), or 0 where the pair needs more bits
  // or linbits.
  static constexpr unsigned kFastBits = 11;
  std::vector<uint16_t> m_fastEntries;

  // The tables with linbits (16 to 31) escape a value of 15 into more bits, often in the low
  // lines, where a branch on the escape would mispredict half the time. One entry per value of
  // the next kFastBits bits of each such table holds x and y without linbits or signs (four bits
  // each, from bit 6 and 10) and all the bits the pair takes with its linbits and signs (from
  // bit 0), or 0 where the code is longer than kFastBits.
  static constexpr unsigned kFirstEscapeTable = 16;
  std::vector<uint16_t> m_escapeEntries;  // 16 tables of 2^kFastBits
  // Each table selector's first entry in m_fastEntries (no linbits) or m_escapeEntries, held as
  // a pointer so that a look-up adds nothing to its index.
  const uint16_t* m_pairEntriesOf[32] = {};

  // A quadruple's code and its signs span at most kQuadBits bits: one entry per value of the
  // next kQuadBits bits of each quadruple table holds the bits taken (from bit 0) and the four
  // signed values (two bits each, from bit 8).
  static constexpr unsigned kQuadBits = 6 + 4;
  uint16_t m_quadEntries[2][1u << kQuadBits];
  // Quadruples are many and mostly short (a zero one takes one bit in table A), so one look-up
  // at the next kQuadRunBits bits takes as many whole quadruples, signs included, as they hold,
  // up to kQuadRunLength: the bits taken (from bit 0), the count (from bit 6) and each
  // quadruple's values as in m_quadEntries (a byte each, from bit 8; zero past the count).
  static constexpr unsigned kQuadRunBits = 10;
  static constexpr unsigned kQuadRunLength = 3;
  std::vector<uint32_t> m_quadRuns;     // 2 tables of 2^kQuadRunBits
  const uint32_t* m_quadRunsOf[2] = {};  // where each starts, as m_pairEntriesOf
  void BuildQuadRuns();
  // Adds a level of 2^bits entries for codes sharing their first depth bits; returns its start.
  uint32_t BuildLevel(const std::vector<Code>& codes, unsigned depth, unsigned bits);

  std::vector<uint32_t> m_entries;
  Table m_tables[34];
};

}  // namespace engine::mp3

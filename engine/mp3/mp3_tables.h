#pragma once
// Numeric tables of ISO/IEC 11172-3 and ISO/IEC 13818-3 used by the layer III decoder.
// Version index: 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5.
#include <cstdint>

namespace engine::mp3 {

extern const uint32_t kSampleRates[3][3];
extern const uint16_t kBitRatesKbps[2][15];  // [0] MPEG-1, [1] MPEG-2 and 2.5

// Scale-factor band boundaries per version and sample-rate index.
extern const uint16_t kSfbLong[3][3][23];
extern const uint16_t kSfbShort[3][3][14];

extern const uint8_t kSlen[2][16];
extern const uint8_t kPretab[22];
// MPEG-2 scale-factor partitions: [table][block kind: long, short, mixed][partition].
extern const uint8_t kLsfPartitions[6][3][4];

// Code words of the Huffman tables (Table B.7) as strings of '0' and '1', in the order of
// the values (x * size + y for pairs, v w x y bits for quadruples). Index 32 and 33 are the
// quadruple tables A and B; entries without a code list are null.
struct HuffmanCodeList {
  const char* const* codes;
  uint16_t count;
  uint8_t size;  // values per coordinate (pairs) or 0 for quadruples
};
extern const HuffmanCodeList kHuffmanCodeLists[34];
extern const uint8_t kHuffmanLinbits[32];
// The code list each table selector decodes with (16-23 share 16, 24-31 share 24).
extern const uint8_t kHuffmanCodeListOf[34];

// The first 257 coefficients of the synthesis window D; the rest follow by symmetry.
extern const double kSynthesisWindowHead[257];

extern const double kAliasCoefficients[8];

}  // namespace engine::mp3

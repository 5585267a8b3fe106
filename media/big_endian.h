#pragma once
// Big-endian numbers in a byte buffer: track file headers and directories, VBR header frames,
// Sealtone marks, certificates and mark tables.
#include <cstdint>

namespace media {

inline uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace media

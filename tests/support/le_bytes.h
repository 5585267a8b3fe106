#pragma once
// Little-endian fields appended to a byte vector, for files the tests build by hand (DIBs, icon
// files).
#include <cstdint>
#include <vector>

namespace testsupport {

inline void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v)), out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace testsupport

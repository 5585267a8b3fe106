/*
 * Serves a caller-owned buffer in order; each read copies what remains, up to the request, and
 * always returns 0.
 */
#include "engine/aac/aac_byte_source.h"

#include <algorithm>
#include <cstring>

namespace engine::aac {

int MemoryByteSource::ReadBytes(uint8_t* dest, uint32_t size, uint32_t& got) {
  // Clamped to the bytes left, so a read at the end sets got to 0.
  size_t n = std::min<size_t>(size, m_size - m_pos);
  if (n > 0) std::memcpy(dest, m_data + m_pos, n);
  m_pos += n;
  got = static_cast<uint32_t>(n);
  return 0;
}

}  // namespace engine::aac

/*
 * Hands out the held bytes in order, copying at most what remains after the current position.
 */
#include "engine/mp3/mp3_input_stream.h"

#include <algorithm>
#include <cstring>

namespace engine::mp3 {

void CMp3MemoryInputStream::Read(uint8_t* buffer, size_t n, size_t* got) {
  size_t take = std::min(n, m_data.size() - m_pos);
  if (take) std::memcpy(buffer, m_data.data() + m_pos, take);
  m_pos += take;
  *got = take;
}

}  // namespace engine::mp3

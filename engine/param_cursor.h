#pragma once
// Big-endian reader and writer over a parameter block's bytes that knows where the bytes end:
// a read past the end yields 0 and sets a sticky overrun flag; a write past it stores nothing.
// The blocks check their length before reading, so the flag is a second line of defence.
#include <cstddef>
#include <cstdint>

namespace engine {

class ParamCursor {
 public:
  ParamCursor(const uint8_t* data, size_t size) : m_in(data), m_size(size) {}
  ParamCursor(uint8_t* data, size_t size) : m_in(data), m_out(data), m_size(size) {}

  uint8_t GetByte() { return static_cast<uint8_t>(Get(1)); }
  uint32_t GetLong() { return Get(4); }
  void PutByte(uint8_t value) { Put(value, 1); }
  void PutLong(uint32_t value) { Put(value, 4); }

  size_t GetSize() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  bool Overrun() const { return m_overrun; }

 private:
  uint32_t Get(size_t n) {
    if (n > Remaining()) {
      m_overrun = true;
      m_pos = m_size;
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) value = (value << 8) | m_in[m_pos++];
    return value;
  }
  void Put(uint32_t value, size_t n) {
    if (m_out == nullptr || n > Remaining()) {
      m_overrun = true;
      m_pos = m_size;
      return;
    }
    for (size_t i = n; i-- > 0;) m_out[m_pos++] = static_cast<uint8_t>(value >> (8 * i));
  }

  const uint8_t* m_in;
  uint8_t* m_out = nullptr;
  size_t m_size;
  size_t m_pos = 0;
  bool m_overrun = false;
};

}  // namespace engine

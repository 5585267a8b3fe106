#pragma once
// Appends big-endian numbers and bytes to a growing buffer; the generator's only writer.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trackgen {

class BigEndianWriter {
 public:
  explicit BigEndianWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void U8(uint8_t v) { m_out.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void Bytes(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
  void Bytes(const std::vector<uint8_t>& v) { Bytes(v.data(), v.size()); }
  void Text(std::string_view s) { Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
  // Zero bytes up to the next multiple of 4.
  void Align4() { Zeros((4 - m_out.size() % 4) % 4); }
  size_t Size() const { return m_out.size(); }

 private:
  std::vector<uint8_t>& m_out;
};

// Overwrites 4 bytes at `at`.
inline void PutU32At(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace trackgen

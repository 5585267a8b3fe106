#pragma once
// The bit reader under every decoder's own bitstream class: most significant bit first over a
// span of bytes. Reading past the end yields zero bits and sets a sticky overrun flag, which a
// decoder checks once per frame, block or granule instead of after every field.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, size_t size) { Reset(data, size); }

  void Reset(const uint8_t* data, size_t size) {
    m_data = data;
    m_sizeBits = size * 8;
    m_pos = 0;
    m_overrun = false;
  }

  // Reads n bits, 0 <= n <= 32.
  uint32_t Read(unsigned n) {
    uint32_t value = Peek(n);
    Skip(n);
    return value;
  }

  bool ReadBit() { return Read(1) != 0; }

  // The next n bits (0 <= n <= 32) without consuming them; bits past the end read as 0.
  uint32_t Peek(unsigned n) const {
    if (n == 0) return 0;
    uint64_t acc = 0;
    size_t byte = m_pos >> 3;
    if ((byte + 8) * 8 <= m_sizeBits) {
      // Away from the end (the hot path of every decoder): one load of eight bytes, of which the
      // first five cover any 32-bit field at any bit offset.
      std::memcpy(&acc, m_data + byte, sizeof(acc));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      acc = __builtin_bswap64(acc);
#endif
      return static_cast<uint32_t>((acc << (m_pos & 7)) >> (64 - n));
    }
    unsigned shift = 40 - static_cast<unsigned>(m_pos & 7) - n;
    // Gather up to five bytes so that any 32-bit window at any bit offset is covered.
    for (int i = 0; i < 5; ++i) {
      acc <<= 8;
      size_t at = byte + static_cast<size_t>(i);
      if (at * 8 < m_sizeBits) acc |= m_data[at];
    }
    return static_cast<uint32_t>((acc >> shift) & ((uint64_t{1} << n) - 1));
  }

  // The next 64 bits without consuming them; bits past the end read as 0.
  uint64_t Peek64() const {
    const size_t byte = m_pos >> 3;
    const unsigned skew = static_cast<unsigned>(m_pos & 7);
    uint64_t high = 0;
    uint64_t extra = 0;
    if ((byte + 9) * 8 <= m_sizeBits) {
      // One load of eight bytes, not eight loads shifted in one after another: a decoder's next
      // look-up waits for this.
      std::memcpy(&high, m_data + byte, sizeof(high));
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      high = __builtin_bswap64(high);
#endif
      extra = m_data[byte + 8];
    } else {
      for (size_t i = 0; i < 9; ++i) {
        const size_t at = byte + i;
        const uint64_t value = at * 8 < m_sizeBits ? m_data[at] : 0;
        if (i < 8)
          high = (high << 8) | value;
        else
          extra = value;
      }
    }
    return (high << skew) | (extra >> (8 - skew));  // extra < 256, so a skew of 0 adds nothing
  }

  void Skip(size_t n) {
    m_pos += n;
    if (m_pos > m_sizeBits) m_overrun = true;
  }

  // Moves back n bits; never before the start.
  void Rewind(size_t n) { m_pos = n > m_pos ? 0 : m_pos - n; }

  void ByteAlign() { Skip((8 - (m_pos & 7)) & 7); }

  size_t Position() const { return m_pos; }
  void SetPosition(size_t bit) {
    m_pos = bit;
    if (m_pos > m_sizeBits) m_overrun = true;
  }
  size_t SizeBits() const { return m_sizeBits; }
  size_t BitsLeft() const { return m_pos >= m_sizeBits ? 0 : m_sizeBits - m_pos; }
  bool Overrun() const { return m_overrun; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_sizeBits = 0;
  size_t m_pos = 0;
  bool m_overrun = false;
};

}  // namespace engine

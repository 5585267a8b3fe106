#pragma once
// Runs of small fields (exponent groups, mantissas) taken from a 64-bit window of the block's
// bit reader, refilled when it runs short: one gather of the frame's bytes per 64 bits instead
// of one per field. The reader moves past what was taken when the window ends, so its
// end-of-frame check still holds.
#include <cstdint>

#include "engine/bit_reader.h"

namespace ac3 {

class Ac3BitWindow {
 public:
  explicit Ac3BitWindow(engine::BitReader& reader) : m_reader(reader), m_window(reader.Peek64()) {}
  ~Ac3BitWindow() { m_reader.Skip(m_used); }
  Ac3BitWindow(const Ac3BitWindow&) = delete;
  Ac3BitWindow& operator=(const Ac3BitWindow&) = delete;

  // The next n bits (1 to 32) at the top of a 32-bit word, the rest zero.
  uint32_t Top(unsigned n) {
    if (m_used + n > 64) {
      m_reader.Skip(m_used);
      m_window = m_reader.Peek64();
      m_used = 0;
    }
    const uint32_t bits = static_cast<uint32_t>((m_window << m_used) >> 32) & ~(0xFFFFFFFFu >> n);
    m_used += n;
    return bits;
  }
  uint32_t Read(unsigned n) { return Top(n) >> (32 - n); }

 private:
  engine::BitReader& m_reader;
  uint64_t m_window;
  unsigned m_used = 0;
};

}  // namespace ac3

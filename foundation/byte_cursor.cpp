/*
 * Keeps a position inside a caller's buffer and hands out big-endian fields through TakeForRead
 * and TakeForWrite, the only places that bound-check and advance. A failed take leaves the
 * position unchanged and sets the overrun flag, which only Attach clears.
 */
#include "foundation/byte_cursor.h"

#include <cstring>

namespace foundation {

void CByteCursor::Attach(uint8_t* buffer, size_t size) {
  Attach(static_cast<const uint8_t*>(buffer), size);
  // The const overload runs first and clears m_writable, so the writable pointer must be set after
  // it.
  m_writable = buffer;
}

void CByteCursor::Attach(const uint8_t* buffer, size_t size) {
  m_start = buffer;
  m_writable = nullptr;
  m_size = buffer ? size : 0;
  m_pos = 0;
  m_overrun = false;
}

const uint8_t* CByteCursor::TakeForRead(size_t n) {
  // The check compares n with the bytes left rather than m_pos + n with m_size, so a huge n cannot
  // wrap. With size 6 and position 4, a four-byte read fails and the position stays at 4.
  if (n > m_size - m_pos) {
    m_overrun = true;
    return nullptr;
  }
  const uint8_t* at = m_start + m_pos;
  m_pos += n;
  return at;
}

uint8_t* CByteCursor::TakeForWrite(size_t n) {
  if (!m_writable || n > m_size - m_pos) {
    m_overrun = true;
    return nullptr;
  }
  uint8_t* at = m_writable + m_pos;
  m_pos += n;
  return at;
}

bool CByteCursor::PutByte(uint8_t value) {
  uint8_t* at = TakeForWrite(1);
  if (at) at[0] = value;
  return at != nullptr;
}

bool CByteCursor::PutShort(uint16_t value) {
  uint8_t* at = TakeForWrite(2);
  if (!at) return false;
  // The most significant byte comes first: 0x1234 is stored as 12 34.
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
  return true;
}

bool CByteCursor::PutLong(uint32_t value) {
  uint8_t* at = TakeForWrite(4);
  if (!at) return false;
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
  return true;
}

bool CByteCursor::PutBytes(const void* source, size_t n) {
  uint8_t* at = TakeForWrite(n);
  if (at && n) std::memcpy(at, source, n);
  return at != nullptr;
}

uint8_t CByteCursor::GetByte() {
  const uint8_t* at = TakeForRead(1);
  return at ? at[0] : 0;
}

uint16_t CByteCursor::GetShort() {
  const uint8_t* at = TakeForRead(2);
  return at ? static_cast<uint16_t>((at[0] << 8) | at[1]) : 0;
}

uint32_t CByteCursor::GetLong() {
  const uint8_t* at = TakeForRead(4);
  if (!at) return 0;
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

uint32_t CByteCursor::GetRawLong() {
  const uint8_t* at = TakeForRead(4);
  uint32_t value = 0;
  if (at) std::memcpy(&value, at, 4);
  return value;
}

bool CByteCursor::GetBytes(void* destination, size_t n) {
  const uint8_t* at = TakeForRead(n);
  if (at && n) std::memcpy(destination, at, n);
  return at != nullptr;
}

bool CByteCursor::Skip(size_t n) { return TakeForRead(n) != nullptr; }

const uint8_t* CByteCursor::GetCurrent(size_t offset) const {
  // An offset equal to the bytes left is allowed and points just past the end.
  if (!m_start || offset > m_size - m_pos) return nullptr;
  return m_start + m_pos + offset;
}

uint8_t* CByteCursor::GetCurrentWritable(size_t offset) {
  if (!m_writable || offset > m_size - m_pos) return nullptr;
  return m_writable + m_pos + offset;
}

}  // namespace foundation

#pragma once
// Reads and writes the big-endian numbers of the program's file and wire formats inside a
// caller's buffer. The cursor knows the buffer's size: an access that would pass the end
// touches nothing (reads give 0) and sets a sticky overrun flag, which the caller checks once
// per record instead of after every field.
#include <cstddef>
#include <cstdint>

namespace foundation {

class CByteCursor {
 public:
  CByteCursor() = default;
  CByteCursor(uint8_t* buffer, size_t size) { Attach(buffer, size); }
  // A read-only cursor: every Put fails with the overrun flag.
  CByteCursor(const uint8_t* buffer, size_t size) { Attach(buffer, size); }

  void Attach(uint8_t* buffer, size_t size);
  void Attach(const uint8_t* buffer, size_t size);

  bool PutByte(uint8_t value);
  bool PutShort(uint16_t value);
  bool PutLong(uint32_t value);
  bool PutBytes(const void* source, size_t n);

  uint8_t GetByte();
  uint16_t GetShort();
  uint32_t GetLong();
  // Four bytes in the machine's order, as they lie in the buffer.
  uint32_t GetRawLong();
  bool GetBytes(void* destination, size_t n);
  bool Skip(size_t n);

  // Bytes passed so far.
  size_t GetSize() const { return m_pos; }
  size_t GetRemaining() const { return m_size - m_pos; }
  // The current position plus offset, or null when that lies past the end of the buffer.
  const uint8_t* GetCurrent(size_t offset = 0) const;
  uint8_t* GetCurrentWritable(size_t offset = 0);
  // True once any access would have passed the end (or written a read-only buffer).
  bool HasOverrun() const { return m_overrun; }

 private:
  // Claims n bytes at the current position; null (and the overrun flag) when they do not fit.
  const uint8_t* TakeForRead(size_t n);
  uint8_t* TakeForWrite(size_t n);

  const uint8_t* m_start = nullptr;
  uint8_t* m_writable = nullptr;  // null for a read-only cursor
  size_t m_size = 0;
  size_t m_pos = 0;
  bool m_overrun = false;
};

}  // namespace foundation

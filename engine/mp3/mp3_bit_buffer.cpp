/*
 * Implements the bit ring. Fill and CopyFrom write bytes at m_writePos, and ReadBits and Skip read
 * bits from m_readPos; both positions wrap with masks because the size is a power of two.
 * m_bitsValid counts bits written but not yet read. m_counter counts bits read since ClearCounter,
 * so a caller can rewind exactly what a parse consumed.
 */
#include "engine/mp3/mp3_bit_buffer.h"

#include <algorithm>
#include <cstring>

namespace engine::mp3 {

namespace {
// Gives the smallest power of two, starting at 2, that is at least n, capped at 65536. For
// example, 5000 gives 8192, 0 or 1 gives 2, and 100000 gives 65536.
size_t RoundUpToPowerOfTwo(size_t n) {
  size_t size = 2;
  while (size < n && size < 65536) size <<= 1;
  return size;
}
}  // namespace

CMp3BitBuffer::CMp3BitBuffer(size_t requestedBytes)
    : m_sizeBytes(RoundUpToPowerOfTwo(requestedBytes)),
      m_sizeBits(m_sizeBytes * 8),
      m_data(new uint8_t[m_sizeBytes]()) {}

void CMp3BitBuffer::Reset() {
  m_bitsValid = 0;
  m_writePos = 0;
  m_counter = 0;
  m_readPos = 0;
  m_end = false;
}

// Loads the four bytes that start at the 16-bit word holding the read position, then shifts the
// wanted bits to the bottom; with offset at most 15 and n at most 16, they all lie within those 32
// bits. For example, readPos 21 gives byte 2 and offset 5, so n 3 takes bits 5 to 7 from the top.
uint32_t CMp3BitBuffer::ReadBits(unsigned n) {
  // n 0 returns early because the shift right by 32 - n below would be a shift by 32, which is not
  // defined.
  if (n == 0) return 0;
  const size_t mask = m_sizeBytes - 1;
  size_t word = (m_readPos >> 4) * 2;
  unsigned offset = static_cast<unsigned>(m_readPos & 15);
  uint32_t bits = (uint32_t{m_data[word & mask]} << 24) | (uint32_t{m_data[(word + 1) & mask]} << 16) |
                  (uint32_t{m_data[(word + 2) & mask]} << 8) | uint32_t{m_data[(word + 3) & mask]};
  uint32_t value = (bits << offset) >> (32 - n);
  m_readPos = (m_readPos + n) & (m_sizeBits - 1);
  m_bitsValid -= static_cast<long>(n);
  m_counter += static_cast<long>(n);
  return value;
}

// n % size keeps the move within one turn of the ring, and adding size keeps the sum non-negative
// before the last modulo. For example, with 65536 bits, readPos 10 and n -31 give 65515.
void CMp3BitBuffer::Skip(long n) {
  long size = static_cast<long>(m_sizeBits);
  long pos = (static_cast<long>(m_readPos) + (n % size) + size) % size;
  m_readPos = static_cast<size_t>(pos);
  m_bitsValid -= n;
  m_counter += n;
}

// Reads in pieces that stop at the ring's end, so each Read writes to one contiguous span. The
// total is capped at FreeBytes, and a short read ends the loop. The end flag is taken from the
// stream even when nothing arrived.
size_t CMp3BitBuffer::Fill(bool limited, size_t n) {
  if (!m_stream) return 0;
  size_t amount = limited ? std::min(n, FreeBytes()) : FreeBytes();
  size_t total = 0;
  while (total < amount) {
    size_t piece = std::min(amount - total, m_sizeBytes - m_writePos);
    size_t got = 0;
    m_stream->Read(m_data.get() + m_writePos, piece, &got);
    // Clamping keeps a stream that reports more bytes than were asked for from moving the write
    // position past what was written.
    got = std::min(got, piece);
    total += got;
    m_bitsValid += static_cast<long>(got * 8);
    m_writePos = (m_writePos + got) & (m_sizeBytes - 1);
    if (got < piece) break;
  }
  if (m_stream->IsEndOfStream()) m_end = true;
  return total;
}

size_t CMp3BitBuffer::CopyFrom(CMp3BitBuffer& other, size_t n) {
  // count is the smallest of n, the whole bytes the other buffer holds (0 if its count is
  // negative) and the room left here.
  size_t count = std::min({n, static_cast<size_t>(std::max(other.m_bitsValid, 0L) / 8), FreeBytes()});
  if ((other.m_readPos & 7) == 0) {
    // Byte-aligned (every real frame is): whole runs at a time, the same bytes.
    size_t done = 0;
    while (done < count) {
      size_t from = other.m_readPos >> 3;
      size_t piece = std::min({count - done, other.m_sizeBytes - from, m_sizeBytes - m_writePos});
      std::memcpy(m_data.get() + m_writePos, other.m_data.get() + from, piece);
      other.Skip(static_cast<long>(piece * 8));
      m_writePos = (m_writePos + piece) & (m_sizeBytes - 1);
      done += piece;
    }
    m_bitsValid += static_cast<long>(count * 8);
    return count;
  }
  // When the other buffer's read position is not on a byte boundary, bytes are copied one at a
  // time through ReadBits, which also advances that buffer's position, valid bits and counter.
  for (size_t i = 0; i < count; ++i) {
    m_data[m_writePos] = static_cast<uint8_t>(other.ReadBits(8));
    m_writePos = (m_writePos + 1) & (m_sizeBytes - 1);
  }
  m_bitsValid += static_cast<long>(count * 8);
  return count;
}

// Copies from the byte that holds the read position, wrapping to the ring start. Any bit offset
// within that byte is dropped, and the valid-bit count is neither checked nor changed.
void CMp3BitBuffer::PeekBytes(uint8_t* dst, size_t n) const {
  size_t pos = m_readPos >> 3;
  while (n) {
    size_t piece = std::min(n, m_sizeBytes - pos);
    std::memcpy(dst, m_data.get() + pos, piece);
    dst += piece;
    n -= piece;
    pos = 0;
  }
}

// bytePos is wrapped into the ring and turned into a bit position; the write position and counter
// stay as they are.
void CMp3BitBuffer::SetReadWindow(size_t bytePos, long bitsValid) {
  m_readPos = (bytePos & (m_sizeBytes - 1)) * 8;
  m_bitsValid = bitsValid;
}

}  // namespace engine::mp3

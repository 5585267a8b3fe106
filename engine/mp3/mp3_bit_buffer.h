#pragma once
// A ring of bytes read as bits, most significant bit first, in 16-bit big-endian words.
// The frame synchroniser reads its input through one (fed from the byte source) and the
// layer III decoder keeps its bit reservoir in another (fed by copying).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/mp3/mp3_input_stream.h"

namespace engine::mp3 {

class CMp3BitBuffer {
 public:
  // The size is rounded up to a power of two, at most 65536 bytes.
  explicit CMp3BitBuffer(size_t requestedBytes);
  virtual ~CMp3BitBuffer() = default;
  CMp3BitBuffer(const CMp3BitBuffer&) = delete;
  CMp3BitBuffer& operator=(const CMp3BitBuffer&) = delete;

  virtual void Reset();

  // n <= 16. Reading more bits than are valid returns whatever the ring holds; callers
  // check BitsValid first.
  uint32_t ReadBits(unsigned n);
  uint32_t Read32() {
    uint32_t high = ReadBits(16);
    return (high << 16) | ReadBits(16);
  }
  // Moves the read position by n bits (n may be negative); bits valid and the counter follow.
  void Skip(long n);
  void Rewind(long n) { Skip(-n); }

  size_t FreeBytes() const { return (m_sizeBits - m_bitsValid) / 8; }
  // Pulls bytes from the byte source: at most n (limited) or as many as fit.
  size_t Fill(bool limited, size_t n);
  // Appends up to n bytes read from another buffer.
  size_t CopyFrom(CMp3BitBuffer& other, size_t n);
  // Copies n bytes starting at the read position into dst without consuming them.
  void PeekBytes(uint8_t* dst, size_t n) const;

  void ClearCounter() { m_counter = 0; }
  long GetCounter() const { return m_counter; }
  void SetInputStream(CMp3InputStream* stream) { m_stream = stream; }

  size_t SizeBytes() const { return m_sizeBytes; }
  long BitsValid() const { return m_bitsValid; }
  size_t WritePosition() const { return m_writePos; }
  size_t ReadPosition() const { return m_readPos; }
  bool EndOfInput() const { return m_end; }
  // Places the read position at a byte of the ring and declares how many bits from there
  // are valid (the bit reservoir points back into data it already holds).
  void SetReadWindow(size_t bytePos, long bitsValid);

 private:
  CMp3InputStream* m_stream = nullptr;
  size_t m_sizeBytes;
  size_t m_sizeBits;
  long m_bitsValid = 0;
  size_t m_writePos = 0;
  long m_counter = 0;
  size_t m_readPos = 0;  // bits
  bool m_end = false;
  std::unique_ptr<uint8_t[]> m_data;
};

}  // namespace engine::mp3

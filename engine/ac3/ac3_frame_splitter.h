#pragma once
// Splits a raw AC-3 stream (A/52 sync frames back to back, possibly with garbage between them)
// into frames. The frame length comes from each header's fscod and frmsizecod.
#include <cstddef>
#include <cstdint>

namespace ac3 {

struct Ac3FrameSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;     // bytes available for the frame (less than its length when cut)
  size_t length = 0;   // the header's frame length in bytes
  size_t offset = 0;   // position in the stream
  bool Cut() const { return size < length; }
};

class Ac3FrameSplitter {
 public:
  Ac3FrameSplitter(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // The next frame at or after the current position: a sync word (0x0B77 or 0xEED0) whose
  // header gives a valid frame length. A frame cut by the end of the data is returned with
  // Cut() true; false when no further sync word is found.
  bool Next(Ac3FrameSpan& frame);

  size_t Position() const { return m_pos; }
  size_t SkippedBytes() const { return m_skipped; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  size_t m_skipped = 0;
};

// Frame length in bytes from the first five bytes of a frame; 0 when they are no valid header.
size_t Ac3FrameLength(const uint8_t* header, size_t available);

// Streams that look like AC-3 but are not decoded, and what a user is told about them.
inline constexpr const char* kEac3Refusal = "E-AC-3 is not supported";
inline constexpr const char* kByteSwappedRefusal =
    "byte-swapped AC-3 (16-bit words with their low byte first) is not supported";
// Whether the bytes start an E-AC-3 frame: the sync word 0x0B77 with a bsid from 11 to 16
// (E-AC-3 keeps bsid where AC-3 has it).
bool IsEac3Header(const uint8_t* header, size_t available);
// Whether the bytes start an AC-3 frame whose 16-bit words have their two bytes swapped.
bool IsByteSwappedAc3Header(const uint8_t* header, size_t available);

// Big-endian bytes to host-order 16-bit words (count words).
void Ac3BytesToWords(const uint8_t* bytes, size_t count, uint16_t* words);

}  // namespace ac3

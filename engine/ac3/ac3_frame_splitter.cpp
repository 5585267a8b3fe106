/*
 * Splits a raw AC-3 byte stream into sync frames and recognises two stream kinds the core refuses.
 * Ac3FrameLength validates a header and gives its byte length, Ac3FrameSplitter::Next scans
 * forward one byte at a time until that length is nonzero, and Skipped counts the bytes it passed
 * over.
 */
#include "engine/ac3/ac3_frame_splitter.h"

#include "engine/ac3/ac3_tables.h"

namespace ac3 {

size_t Ac3FrameLength(const uint8_t* h, size_t available) {
  // The fifth byte holds fscod and frmsizecod, so fewer than five bytes cannot be measured.
  if (available < 5) return 0;
  unsigned sync = static_cast<unsigned>(h[0]) << 8 | h[1];
  if (sync != 0x0B77 && sync != 0xEED0) return 0;
  int fscod = h[4] >> 6;
  int frmsizecod = h[4] & 0x3F;
  // FrameWords gives 0 for an invalid code pair, which makes the header invalid here as well.
  return static_cast<size_t>(FrameWords(fscod, frmsizecod)) * 2;
}

bool IsEac3Header(const uint8_t* h, size_t available) {
  if (available < 6 || h[0] != 0x0B || h[1] != 0x77) return false;
  const int bsid = h[5] >> 3;
  return bsid > 10 && bsid <= 16;
}

bool IsByteSwappedAc3Header(const uint8_t* h, size_t available) {
  if (available < 6 || h[0] != 0x77 || h[1] != 0x0B) return false;
  const uint8_t header[6] = {h[1], h[0], h[3], h[2], h[5], h[4]};
  // The byte pairs are swapped back into order before the same length test, then bsid must be 10
  // or less.
  return Ac3FrameLength(header, 6) != 0 && (header[5] >> 3) <= 10;
}

bool Ac3FrameSplitter::Next(Ac3FrameSpan& frame) {
  while (m_pos + 5 <= m_size) {
    size_t length = Ac3FrameLength(m_data + m_pos, m_size - m_pos);
    if (length == 0) {
      ++m_pos;
      ++m_skipped;
      continue;
    }
    frame.data = m_data + m_pos;
    frame.offset = m_pos;
    frame.length = length;
    // A frame cut by the end of the data advances the position only by the bytes present.
    frame.size = length <= m_size - m_pos ? length : m_size - m_pos;
    m_pos += frame.size;
    return true;
  }
  // A tail shorter than five bytes can hold no header and is counted as skipped.
  m_skipped += m_size > m_pos ? m_size - m_pos : 0;
  m_pos = m_size;
  return false;
}

void Ac3BytesToWords(const uint8_t* bytes, size_t count, uint16_t* words) {
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
}

}  // namespace ac3

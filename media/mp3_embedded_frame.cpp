#include "media/mp3_embedded_frame.h"

#include <algorithm>
#include <cstring>

#include "media/mpeg_audio_header.h"

namespace media {

namespace {

constexpr unsigned kGroupBits = 10;
constexpr size_t kGroupStride = kGroupBits + 1;
constexpr unsigned kSyncRun = 11;
constexpr unsigned kWindowBits = 2 * kGroupBits + 1;

bool BitAt(const uint8_t* data, size_t position) { return (data[position >> 3] >> (7 - (position & 7))) & 1; }

// The tag-name rule: at most 15 bytes, first byte below 0x80, last byte even, and no run of 11
// ones inside any 32 consecutive bits of the name.
bool IsValidName(const char* name, size_t length) {
  if (length == 0 || length > CMp3EmbeddedFrame::kMaxNameLength) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  if (bytes[0] >= 0x80 || (bytes[length - 1] & 1) != 0) return false;
  for (size_t at = 0; at < length; at += 1) {
    uint32_t word = 0;
    unsigned width = 0;
    for (size_t k = at; k < length && k < at + 4; ++k, width += 8) word = word << 8 | bytes[k];
    if (HasRunOfOnes(word, kSyncRun, width)) return false;
  }
  return true;
}

}  // namespace

void CBitCursor::WriteBits(uint32_t value, unsigned n) {
  for (unsigned i = n; i-- > 0; ++m_position) {
    if (m_position >= m_sizeBits) continue;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (m_position & 7));
    if (i < 32 && ((value >> i) & 1)) m_data[m_position >> 3] |= mask;
    else m_data[m_position >> 3] &= static_cast<uint8_t>(~mask);
  }
}

uint32_t CBitCursor::ReadBits(unsigned n) {
  uint32_t value = 0;
  for (unsigned i = 0; i < n; ++i, ++m_position)
    value = value << 1 | (m_position < m_sizeBits && BitAt(m_data, m_position) ? 1u : 0u);
  return value;
}

void CBitCursor::Skip(int64_t n) {
  if (n >= 0) {
    m_position += static_cast<size_t>(n);
    return;
  }
  const uint64_t back = uint64_t{0} - static_cast<uint64_t>(n);
  m_position = back > m_position ? 0 : m_position - static_cast<size_t>(back);
}

bool HasRunOfOnes(uint32_t value, unsigned n, unsigned width) {
  if (n == 0 || n > width || width > 32) return n == 0;
  const uint32_t ones = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
  for (unsigned s = 0; s + n <= width; ++s)
    if (((value >> s) & ones) == ones) return true;
  return false;
}

size_t WriteSilentSideInfo(bool mpeg1, bool mono, uint8_t* out) {
  const size_t bytes = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  std::memset(out, 0, bytes);
  CBitCursor cursor(out, bytes);
  const int channels = mono ? 1 : 2;
  // The buffer is zeroed: main_data_begin, the private bits and scfsi stay 0.
  cursor.Skip(mpeg1 ? 9 : 8);
  cursor.Skip(mpeg1 ? (mono ? 5 : 3) : (mono ? 1 : 2));
  if (mpeg1) cursor.Skip(4 * channels);
  for (int granule = 0; granule < (mpeg1 ? 2 : 1); ++granule) {
    for (int channel = 0; channel < channels; ++channel) {
      cursor.Skip(21);           // part2_3_length, big_values: 0
      cursor.WriteBits(150, 8);  // global_gain
      cursor.Skip(mpeg1 ? 30 : 34);
    }
  }
  return bytes;
}

bool CMp3EmbeddedFrame::Init(const uint8_t* frame, int* maxLength, int* maxLength2, const char* name) {
  m_valid = false;
  CMpegHeader header;
  if (!frame || !name || !header.Parse(frame) || header.layer != 3 || header.sampleRate <= 0) return false;
  const bool mpeg1 = header.version == kMpegVersion1;
  const bool mono = header.channels == 1;
  m_bitRate = header.bitRate;
  m_sampleRate = header.sampleRate;
  m_factor = mpeg1 ? 144 : 72;
  m_frameLength = static_cast<int>(int64_t{m_factor} * m_bitRate / m_sampleRate);
  std::memcpy(m_template, frame, 4);
  m_template[1] |= 0x01;  // no CRC
  const size_t sideInfo = WriteSilentSideInfo(mpeg1, mono, m_template + 4);
  const size_t nameLength = std::strlen(name);
  if (!IsValidName(name, nameLength)) return false;
  std::memcpy(m_template + 4 + sideInfo, name, nameLength);
  m_templateLength = static_cast<int>(4 + sideInfo + nameLength);
  // A frame must hold its template and at least one group with its marker.
  if (m_frameLength < m_templateLength + 2) return false;
  if (maxLength) *maxLength = m_frameLength + 1;
  if (maxLength2) *maxLength2 = m_frameLength + 1;
  m_valid = true;
  return true;
}

size_t CMp3EmbeddedFrame::GroupBitsOf(size_t areaBits) {
  size_t bits = 0;
  for (size_t start = 0; start + 1 < areaBits; start += kGroupStride)
    bits += std::min<size_t>(kGroupBits, areaBits - start - 1);
  return bits;
}

bool CMp3EmbeddedFrame::IsUsableMarker(const uint8_t* area, size_t areaBits, size_t k) {
  const size_t start = k * kGroupStride;
  if (areaBits < 2 || start + kGroupBits >= areaBits - 1) return false;  // a short or the final group
  uint32_t window = 0;
  for (size_t i = 0; i < kWindowBits; ++i) {
    const size_t position = start + i;
    const bool bit = i == kGroupBits || (position <= areaBits - 2 && BitAt(area, position));
    window = window << 1 | (bit ? 1u : 0u);
  }
  return !HasRunOfOnes(window, kSyncRun, kWindowBits);
}

// Read: compares the frame with the template (bytes 0, 1 and 3 equal, byte 2 equal but for the
// padding bit, the side information and name equal). Unless checkOnly it then delivers the
// frame's group bits, after skipping skipBits of them, to out from outBitOffset until maxBits are
// delivered (bitsOut counts them), and after them the usable markers' bits, which take what is
// left of the skip first and count against maxBits but not in bitsOut.
bool CMp3EmbeddedFrame::Read(const uint8_t* frame, size_t available, int* frameLength, uint8_t* out,
                             size_t outSizeBytes, size_t outBitOffset, size_t* bitsOut, size_t maxBits,
                             size_t skipBits, bool checkOnly) const {
  if (!m_valid || !frame) return false;
  if (!checkOnly) {
    if (frameLength) *frameLength = 0;
    if (bitsOut) *bitsOut = 0;
  }
  const size_t h = static_cast<size_t>(m_templateLength);
  if (available < h) return false;
  if (frame[0] != m_template[0] || frame[1] != m_template[1] || frame[3] != m_template[3] ||
      (frame[2] & ~0x02) != (m_template[2] & ~0x02) || std::memcmp(frame + 4, m_template + 4, h - 4) != 0)
    return false;
  if (checkOnly) return true;
  const size_t length = static_cast<size_t>(m_frameLength) + ((frame[2] & 0x02) ? 1 : 0);
  if (available < length) return false;
  if (frameLength) *frameLength = static_cast<int>(length);

  const uint8_t* area = frame + h;
  const size_t areaBits = 8 * (length - h);
  CBitCursor cursor(out, outSizeBytes, outBitOffset);
  size_t delivered = 0, markerBits = 0, skip = skipBits;
  for (size_t start = 0; start + 1 < areaBits && delivered < maxBits; start += kGroupStride) {
    const size_t g = std::min<size_t>(kGroupBits, areaBits - start - 1);
    for (size_t i = 0; i < g && delivered < maxBits; ++i) {
      if (skip > 0) {
        --skip;
        continue;
      }
      cursor.WriteBits(BitAt(area, start + i) ? 1 : 0, 1);
      ++delivered;
    }
  }
  if (bitsOut) *bitsOut = delivered;
  for (size_t k = 0; k * kGroupStride + 1 < areaBits && delivered + markerBits < maxBits; ++k) {
    if (!IsUsableMarker(area, areaBits, k)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    cursor.WriteBits(BitAt(area, k * kGroupStride + kGroupBits) ? 1 : 0, 1);
    ++markerBits;
  }
  return true;
}

}  // namespace media

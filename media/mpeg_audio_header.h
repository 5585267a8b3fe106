#pragma once
// CMpegHeader: the 4-byte frame header of MPEG-1, MPEG-2 and MPEG-2.5 audio of layers I to III,
// as the MP3 file scanner reads it. A free-format header (bit-rate index 0) is accepted and
// given the highest bit rate of its row, with hasBitRateIndex false.
#include <cstdint>

namespace media {

inline constexpr int kMpegVersion1 = 1;
inline constexpr int kMpegVersion2 = 2;
inline constexpr int kMpegVersion25 = 3;

// The longest frame a header of a stream can give: MPEG-1 layer II at 384 kbit/s and 32000 Hz,
// padded (1152 / 8 × 384000 / 32000 + 1 bytes). MPEG-2.5 defines layer III alone, whose frames
// are shorter.
inline constexpr int kLongestMpegFrame = 1729;

struct CMpegHeader {
  int version = 0;  // kMpegVersion1, kMpegVersion2 or kMpegVersion25
  int layer = 0;    // 1, 2 or 3
  bool isProtected = false;  // a CRC-16 follows the header
  bool hasBitRateIndex = false;
  int bitRate = 0;     // bits per second
  int sampleRate = 0;  // Hz
  bool padding = false;
  bool privateBit = false;
  uint8_t channels = 0;  // 1 for single channel, else 2
  int mode = 0;
  int modeExtension = 0;
  bool copyright = false;
  bool original = false;
  int emphasis = 0;

  // Fills the record from the 4 header bytes; false when a field holds a reserved value. The
  // sync bits of the second byte are the caller's to check.
  bool Parse(const uint8_t bytes[4]);

  // Samples per channel in one frame: 384 (layer I), 1152 (layer II, MPEG-1 layer III) or 576.
  int SamplesPerFrame() const;
  // The frame's length in bytes with its padding; 0 for free format, whose length the header
  // does not give.
  int FrameLength() const;
  // The length of an unpadded frame of the lowest bit rate of the header's row: no frame of its
  // stream, free format included, is shorter.
  int ShortestFrameLength() const;
};

// True when b can follow a in one stream: the same version, layer and sample rate, and both
// free format or neither. The bit rate may change from frame to frame; the mode may too.
inline bool IsSameMpegStream(const CMpegHeader& a, const CMpegHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate &&
         a.hasBitRateIndex == b.hasBitRateIndex;
}

// True when bytes start with 0xFF and a byte of at least 0xE0: the 11 sync bits of a header.
inline bool IsMpegSync(const uint8_t* bytes) { return bytes[0] == 0xFF && bytes[1] >= 0xE0; }

}  // namespace media

#pragma once
// The 32-bit header of a layer III frame and the values derived from it.
#include <cstdint>

namespace engine::mp3 {

// What a user is told about a stream of free-format frames, and about bytes without any frame.
inline constexpr const char* kFreeFormatRefusal = "free-format MP3 is not supported";
inline constexpr const char* kNoFrameRefusal = "no MPEG audio layer III frame found";

struct CMp3FrameHeader {
  // Fields as they stand in the header.
  uint32_t syncWord = 0;
  uint32_t versionBits = 0;
  uint32_t layer = 0;  // 4 minus the layer bits
  bool crcPresent = false;
  uint32_t bitRateIndex = 0;
  uint32_t sampleRateIndex = 0;
  uint32_t padding = 0;
  uint32_t privateBit = 0;
  uint32_t mode = 0;
  uint32_t modeExtension = 0;
  uint32_t copyright = 0;
  uint32_t original = 0;
  uint32_t emphasis = 0;
  bool valid = false;

  // Derived when valid.
  uint32_t versionIndex = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bitRate = 0;  // bits per second
  uint32_t frameLengthBits = 0;
  float frameDurationMs = 0;

  // Parses the first 32 bits of a frame (most significant bit first). Free-format streams,
  // layers I and II and reserved values are invalid.
  bool Parse(uint32_t word);

  // After a failed Parse: the word is a layer III header but for its bit-rate index 0, the
  // free format, which this decoder does not play.
  bool IsFreeFormat() const {
    return syncWord == 0x7FF && layer == 3 && bitRateIndex == 0 && sampleRateIndex != 3 && versionBits != 1;
  }

  uint32_t SamplesPerFrame() const { return versionIndex == 0 ? 1152 : 576; }
  uint32_t HeaderBits() const { return crcPresent ? 48 : 32; }
};

}  // namespace engine::mp3

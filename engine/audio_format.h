#pragma once
// The sample format inside the filter graph: rate, channels and sample type.
#include <cstdint>

namespace engine {

// Sample type codes.
enum SampleType : int32_t {
  SAMPLE_U8 = 0,       // 8-bit unsigned, silence at 128
  SAMPLE_S8 = 1,       // 8-bit signed
  SAMPLE_16 = 2,       // 16-bit, not converted
  SAMPLE_S16 = 3,      // 16-bit signed: the pipeline's output and the MP3 decoder's
  SAMPLE_32 = 4,       // 32-bit, not converted
  SAMPLE_32B = 5,      // 32-bit, not converted
  SAMPLE_FLOAT = 6,    // 32-bit float on the 16-bit scale (full scale +-32768): AAC and AC-3
  SAMPLE_64 = 7,       // 64-bit, not converted
  SAMPLE_24 = 8,       // 24-bit, not converted
};

// Bytes per sample of a type code; 0 for an unknown code.
uint32_t BytesPerSampleOfType(int32_t type);

class CAudioFormat {
 public:
  CAudioFormat() = default;
  CAudioFormat(uint32_t rate, uint32_t channels, int32_t type)
      : m_sampleRate(rate), m_channels(channels), m_sampleType(type) {}

  void SetSampleType(int32_t type) { m_sampleType = type; }
  bool IsEqual(const CAudioFormat& other) const {
    return m_sampleRate == other.m_sampleRate && m_channels == other.m_channels &&
           m_sampleType == other.m_sampleType;
  }
  bool IsDifferent(const CAudioFormat& other) const { return !IsEqual(other); }
  bool operator==(const CAudioFormat& other) const { return IsEqual(other); }

  uint32_t BytesPerFrame() const { return BytesPerSampleOfType(m_sampleType) * m_channels; }

  uint32_t m_sampleRate = 44100;
  uint32_t m_channels = 2;
  int32_t m_sampleType = SAMPLE_S16;
};

}  // namespace engine

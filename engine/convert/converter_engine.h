#pragma once
// The work of the format converter: an input stage (sample type, two-to-one channel mixing), a
// rate converter, and an output stage (sample type, channel duplication). It converts in place
// where the data does not grow, lets the rate converter write straight into the output when no
// output stage is needed, and keeps two scratch buffers that only grow.
//
// Threads: owned by the converter filter on the decode thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/codec_params.h"
#include "engine/convert/rate_converter.h"
#include "engine/qvfilt_err.h"

namespace engine {

class CConverterEngine {
 public:
  // The most channels converted; more is refused as a format the converter does not support.
  static constexpr uint32_t kMaxChannels = 64;

  // Checks the formats and builds the rate converter. QVFILT_BAD_FORMAT for formats that cannot
  // be converted, QVFILT_NO_MEMORY when the rate converter cannot be built; until a later
  // Configure succeeds, Convert then refuses with QVFILT_BAD_FORMAT.
  QVfiltErr Configure(const CConversionParams& block);
  // Rewinds the rate converter in use.
  void Reset();

  // Output bytes that n input bytes yield (with flush: including the rate converter's tail).
  uint32_t OutputBytesFor(uint32_t n, bool flush) const;
  uint32_t InputBytesFor(uint32_t n, bool flush);
  // Converts whole input frames. The input may be overwritten (in-place input stage).
  QVfiltErr Convert(uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t outputCapacity,
                    uint32_t* outputLength, bool flush);

  bool IsValid() const { return m_valid; }
  bool IsBypass() const { return m_bypass != 0; }
  bool IsSameRate() const { return m_sameRate != 0; }
  bool UsesFloatConverter() const { return m_float != nullptr; }
  bool UsesFixedConverter() const { return m_fixed != nullptr; }
  const CConversionParams& Params() const { return m_params; }

 private:
  QVfiltErr Build(const CConversionParams& block);
  uint32_t ProcessingType() const;
  uint32_t OutputFramesFor(uint32_t frames, bool flush) const;
  // Runs the rate converter of type P over `samples` samples at `data`.
  QVfiltErr Resample(const uint8_t* data, uint32_t samples, uint8_t* destination, uint32_t roomSamples,
                     uint32_t* produced, bool flush);
  // A buffer of at least `size` bytes, aligned for any sample type.
  uint8_t* Scratch(std::vector<float>& scratch, uint32_t size);

  bool m_valid = false;  // the last Configure succeeded
  uint8_t m_bypass = 1;
  uint8_t m_sameRate = 0;
  CConversionParams m_params;
  std::unique_ptr<CFixedRateConverter> m_fixed;
  std::unique_ptr<CFloatRateConverter> m_float;
  std::vector<float> m_scratch1;  // input stage output when it grows the data
  std::vector<float> m_scratch2;  // rate converter output when it cannot use the caller's buffer
};

}  // namespace engine

#pragma once
// CChannelInfo: one ics_info() of a channel, and the band layout and window grouping it implies.
#include <cstdint>

#include "engine/aac/aac_exception.h"
#include "engine/aac/aac_frame_format.h"
#include "engine/aac/bit_stream.h"

namespace engine::aac {

enum WindowSequence : int32_t {
  kOnlyLongSequence = 0,
  kLongStartSequence = 1,
  kEightShortSequence = 2,
  kLongStopSequence = 3,
};

class CChannelInfo {
 public:
  class EInvalidPredictorReset : public CAacException {
   public:
    EInvalidPredictorReset() : CAacException(kAacInvalidPredictorReset, "Invalid Predictor Reset Group Indicated") {}
  };
  // Kept for the family of codes; both window shapes are decoded, so it is never raised.
  class EUnsupportedWindowShape : public CAacException {
   public:
    EUnsupportedWindowShape() : CAacException(kAacUnsupportedWindowShape, "Unsupported Window Shape Used") {}
  };
  class EInvalidData : public CAacException {
   public:
    explicit EInvalidData(const char* what) : CAacException(kAacInvalidData, what) {}
  };

  // Starts a new element: clears the valid flag and takes the stream's rate and profile.
  void Reset(const AacFrameFormat& format);
  // Reads ics_info(); raises EInvalidData when max_sfb exceeds the window's band count.
  void Read(IAacBitReader& bits);

  bool IsShort() const { return m_windowSequence == kEightShortSequence; }
  int NumWindows() const { return IsShort() ? 8 : 1; }
  int WindowLength() const { return IsShort() ? 128 : 1024; }

  bool m_valid = false;
  int32_t m_windowSequence = 0;
  int32_t m_windowShape = 0;
  int32_t m_maxSfb = 0;
  int32_t m_scaleFactorGrouping = 0;
  bool m_predictorDataPresent = false;
  bool m_predictorReset = false;
  int32_t m_predictorResetGroup = 0;
  uint8_t m_predictionUsed[42] = {};

  int32_t m_samplingFrequencyIndex = 0;
  int32_t m_profile = 0;
  int32_t m_numSwb = 0;               // bands of the window length
  const uint16_t* m_swbOffset = nullptr;  // m_numSwb + 1 offsets within one window
  int32_t m_tnsMaxBands = 0;
  int32_t m_numGroups = 1;
  int32_t m_groupLength[8] = {1};
};

}  // namespace engine::aac

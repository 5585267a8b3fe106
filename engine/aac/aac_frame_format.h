#pragma once
// AacFrameFormat: what the decoder filter tells every DecodeFrame call and what the decoder
// reports back about the frame.
#include <cstdint>

namespace engine::aac {

struct AacFrameFormat {
  int32_t samplingFrequencyIndex = 0;  // 0..11, set by the filter's Start
  int32_t sampleRate = 0;              // rewritten from the index at every frame
  int32_t profile = 0;                 // 1 = Low Complexity; prediction would need 0
  int32_t channelsInFrame = 0;         // channels written to the output by the last frame
};

}  // namespace engine::aac

#pragma once
// The decoder filter for AC-3 song files and streams (codec type 2): finds the next frame in
// the compressed bytes, reads its header through the core, announces the decoded format and
// decodes the frame's six blocks into interleaved float on the 16-bit scale (full scale
// +-32768), mono or left-then-right stereo. The first 256 sample frames after every Start
// (the transform's start-up overlap) are dropped.
//
// Threads: everything runs on the decode thread. Each filter owns its core state, so several
// AC-3 chains decode at once, each on its own thread.
#include <cstdint>

#include "engine/ac3/ac3_frame_decoder.h"
#include "engine/ac3/ac3_tables.h"
#include "engine/codec_params.h"
#include "engine/decoder_filter.h"
#include "engine/format_listener.h"

namespace engine {

class CAc3DecoderFilter : public CDecoderFilter {
 public:
  // Copies the block and starts.
  QVfiltErr Configure(const CAc3Params& block);
  void SetFormatListener(CFormatListener* listener) { m_listener = listener; }

  QVfiltErr Start() override;
  void FrameDuration(CRationalTime* out) override;
  // A decoded frame: channels x 6144 bytes once the format is known, 12288 before.
  uint32_t FrameBytes() override;
  uint32_t SilenceBytes() override { return FrameBytes() / 6; }
  // Always room for a stereo frame: the buffer is made before Decode learns whether the next
  // frame is mono or stereo.
  uint32_t OutputSize() override { return 12288; }
  QVfiltErr Decode(uint8_t* memory, uint32_t* length) override;

  const CAc3Params& Params() const { return m_params; }

 private:
  // Fills the first 20 bytes of the frame buffer with a window that starts with a sync word.
  QVfiltErr FindSync();
  QVfiltErr ReadExactly(uint32_t n, uint8_t* memory);

  // set by Configure
  CAc3Params m_params;
  uint8_t m_configured = 0;
  CFormatListener* m_listener = nullptr;  // not owned
  // owned by the decode thread
  ac3::Ac3FrameDecoder m_decoder;
  uint8_t m_firstFrame = 1;
  uint8_t m_formatKnown = 0;
  int32_t m_channels = 2;
  int32_t m_sampleRate = 48000;
  uint8_t m_frameBytes[ac3::kMaxFrameWords * 2] = {};
  uint16_t m_frame[ac3::kMaxFrameWords] = {};
};

}  // namespace engine

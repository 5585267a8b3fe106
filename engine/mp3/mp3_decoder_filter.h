#pragma once
// The MP3 decoder as a decoder filter: feeds CMp3Decoder with the compressed bytes pulled from
// input pin 0, hides the decoder's start-up delay, announces the stream's PCM format (16-bit
// signed at the stream's own rate and channel count) and turns the decoder's Mp3Ssc codes
// into QVfiltErr codes.
//
// Threads: built and started by the chain's owner; Decode and the byte source run on the
// decode thread only. No locks.
#include <cstdint>
#include <memory>

#include "engine/codec_params.h"
#include "engine/decoder_filter.h"
#include "engine/format_listener.h"
#include "engine/mp3/mp3_decoder.h"
#include "engine/mp3/mp3_input_stream.h"

namespace engine::mp3 {

class CMp3DecoderFilter;

// The decoder's byte source inside the filter: reads through the filter's ReadInput. A
// framework error is thrown as its QVfiltErr (caught at the end of the filter's pull).
class CMp3FilterInput : public CMp3InputStream {
 public:
  explicit CMp3FilterInput(CMp3DecoderFilter* filter) : m_filter(filter) {}
  void Read(uint8_t* buffer, size_t n, size_t* got) override;
  bool IsEndOfStream() override { return m_end; }

 private:
  CMp3DecoderFilter* m_filter;  // not owned
  bool m_end = false;
};

class CMp3DecoderFilter : public CDecoderFilter {
 public:
  // Samples per channel the filter drops after each Start: the decoder's start-up delay.
  static constexpr uint32_t kStartupDelaySamples = 1633;
  static constexpr uint32_t kOutputBytes = 4608;

  CMp3DecoderFilter() = default;
  ~CMp3DecoderFilter() override = default;

  // Discards all decoder state; 0, or 7 when the decoder cannot be made.
  QVfiltErr Start() override;
  // Runs Start; the filter itself uses nothing of the description.
  QVfiltErr Configure(const CCodecParams* description);
  // The listener is not owned; it hears the PCM format after every decoded frame.
  void SetFormatListener(CFormatListener* listener) { m_formatListener = listener; }

  void FrameDuration(CRationalTime* out) override;
  uint32_t FrameBytes() override;
  uint32_t SilenceBytes() override;
  uint32_t OutputSize() override { return kOutputBytes; }
  QVfiltErr Decode(uint8_t* memory, uint32_t* length) override;

  uint32_t FramesDecoded() const { return m_framesDecoded; }

 private:
  friend class CMp3FilterInput;
  QVfiltErr ReadCompressed(uint32_t n, uint8_t* memory, uint32_t* got) { return ReadInput(n, memory, got); }

  std::unique_ptr<CMp3FilterInput> m_input;
  std::unique_ptr<CMp3Decoder> m_decoder;
  uint32_t m_framesDecoded = 0;
  bool m_anyFrameDecoded = false;  // since the filter was made, not reset by Start
  uint32_t m_samplesToDrop = kStartupDelaySamples;
  bool m_formatKnown = false;
  uint32_t m_channels = 0;
  uint32_t m_sampleRate = 0;
  uint32_t m_frameSamples = 0;
  CFormatListener* m_formatListener = nullptr;
};

}  // namespace engine::mp3

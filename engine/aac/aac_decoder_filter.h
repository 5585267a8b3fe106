#pragma once
// CAacDecoderFilter: the AAC decoder as a decoder filter. It owns the bit reader, the decoder
// and the frame format, feeds the bit reader from its input pin, withholds the filterbank's
// start-up delay (the first frame after every Start) and turns the decoder's exceptions into
// filter codes. Output: interleaved 32-bit float on the 16-bit scale, 1024 sample frames per
// raw data block.
//
// Threads: the decode thread of the decoder stage pulls it and runs Start after gaps;
// Configure runs on the thread that builds the chain while the decode thread is stopped.
#include <cstdint>
#include <memory>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/aac_decoder.h"
#include "engine/aac/aac_frame_format.h"
#include "engine/aac/bit_stream.h"
#include "engine/codec_params.h"
#include "engine/decoder_filter.h"

namespace engine::aac {

class CAacDecoderFilter : public CDecoderFilter {
 public:
  // Sample frames dropped after every Start: the first frame, whose output is the overlap of
  // the first block with nothing before it. An encoder's priming lasts as long (ffmpeg's, 1024
  // samples), so the audio plays from its first sample and none of it is lost.
  static constexpr uint32_t kDelayFrames = 1024;

  CAacDecoderFilter();
  ~CAacDecoderFilter() override;

  // Copies the block and runs Start.
  QVfiltErr Configure(const CAacParams& block);

  // Discards all decoder state. QVFILT_BAD_FORMAT for a rate outside the twelve of the standard
  // or a channel count other than 1 or 2 (the decoder puts out one mono or stereo element);
  // QVFILT_NO_MEMORY when the decoder cannot be made.
  QVfiltErr Start() override;

  void FrameDuration(CRationalTime* out) override;
  uint32_t FrameBytes() override { return OutputSize(); }
  uint32_t SilenceBytes() override { return m_params.m_channels * 4 * kDelayFrames; }
  uint32_t OutputSize() override { return m_params.m_channels * 4096; }
  QVfiltErr Decode(uint8_t* memory, uint32_t* length) override;

  uint32_t FramesDecoded() const { return m_framesDecoded; }

 private:
  // The bit reader's byte source: reads through the filter's input pin.
  class InputSource : public IAacByteSource {
   public:
    explicit InputSource(CAacDecoderFilter& filter) : m_filter(filter) {}
    int ReadBytes(uint8_t* dest, uint32_t size, uint32_t& got) override {
      return m_filter.ReadInput(size, dest, &got);
    }

   private:
    CAacDecoderFilter& m_filter;
  };

  CAacParams m_params;
  InputSource m_source{*this};
  std::unique_ptr<CBitStream> m_bits;
  std::unique_ptr<CAacDecoder> m_decoder;
  std::unique_ptr<AacFrameFormat> m_format;
  uint32_t m_framesDecoded = 0;
};

}  // namespace engine::aac

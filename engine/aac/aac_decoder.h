#pragma once
// CAacDecoder: decodes one raw_data_block() of MPEG-2 AAC Low Complexity per call and writes
// the 1024 sample frames of its output element as interleaved floats on the 16-bit scale.
#include <cstdint>
#include <memory>

#include "engine/aac/aac_exception.h"
#include "engine/aac/aac_frame_format.h"
#include "engine/aac/bit_stream.h"
#include "engine/aac/channel_element.h"
#include "engine/aac/program_config.h"

namespace engine::aac {

class CAacDecoder {
 public:
  class EUnimplemented : public CAacException {
   public:
    EUnimplemented() : CAacException(kAacUnimplemented, "Unimplemented Feature Used") {}
  };
  // The output element has another channel count than the output buffer holds.
  class EChannelMismatch : public CAacException {
   public:
    EChannelMismatch() : CAacException(kAacChannelMismatch, "Element Does Not Match Output Channels") {}
  };

  // `outputChannels` (1 or 2) is the layout of every output buffer: 1024 * outputChannels floats.
  CAacDecoder(CBitStream& bits, int outputChannels);

  // Decodes the next raw data block into `output`. Failures are thrown: CAacException
  // subclasses, or AacSourceError from the byte source. A block without an output element
  // writes silence.
  void DecodeFrame(float* output, AacFrameFormat& format);

  uint32_t FramesDecoded() const { return m_framesDecoded; }

 private:
  // Writes the element when it is the output element; returns the channels written.
  int OutputIfSelected(CChannelElement& element, int32_t tag, bool isPair, float* output);
  void SkipDataStreamElement();
  void SkipFillElement();

  // The element of a kind, made when the stream first holds one: each keeps some 100 KB of
  // spectra and overlap, which a stereo stream's single and LFE elements never use.
  template <typename Element>
  Element& ElementOf(std::unique_ptr<Element>& element) {
    if (!element) element = std::make_unique<Element>(m_bits);
    return *element;
  }

  CBitStream& m_bits;
  int m_outputChannels;
  std::unique_ptr<CSingleChannelElement> m_single;
  std::unique_ptr<CChannelPairElement> m_pair;
  std::unique_ptr<CSingleChannelElement> m_lfe;
  CAdifHeader m_adifHeader;
  uint32_t m_framesDecoded = 0;
  int m_currentProgram = 0;
};

}  // namespace engine::aac

/*
 * Decodes a raw data block as a run of elements, each introduced by a 3-bit id, up to the end id.
 * Each audio element is read, but only the one the current program names first is copied into the
 * output. Elements are made on first use and keep their state between frames. Data stream and fill
 * elements are skipped byte by byte, a program config element replaces the current program, and a
 * coupling element stops the frame with an exception.
 */
#include "engine/aac/aac_decoder.h"

#include <cstring>

#include "engine/aac/aac_tables.h"

namespace engine::aac {
namespace {

// Values of the 3-bit id field that opens each element of a raw data block.
enum ElementId : uint32_t {
  kSingleChannel = 0,
  kChannelPair = 1,
  kCouplingChannel = 2,
  kLfeChannel = 3,
  kDataStream = 4,
  kProgramConfig = 5,
  kFill = 6,
  kEnd = 7,
};

}  // namespace

CAacDecoder::CAacDecoder(CBitStream& bits, int outputChannels)
    : m_bits(bits), m_outputChannels(outputChannels) {}

// Both the tag and the pair flag must match the current program's first element. The caller has
// already read every other element, so the bit position still moves past them.
int CAacDecoder::OutputIfSelected(CChannelElement& element, int32_t tag, bool isPair, float* output) {
  if (!m_adifHeader.Program(m_currentProgram).MatchesFirstElement(tag, isPair)) return 0;
  const int channels = isPair ? 2 : 1;
  // The output buffer is sized for the stream's channel count; an element of another width
  // would write past it or leave part of it stale.
  if (channels != m_outputChannels) throw EChannelMismatch();
  element.Output(output, channels);
  return channels;
}

void CAacDecoder::DecodeFrame(float* output, AacFrameFormat& format) {
  // Reset for each frame: it sums the channels copied by this block's elements.
  format.channelsInFrame = 0;
  format.sampleRate = kSamplingRates[format.samplingFrequencyIndex].sampleRate;
  // Each block is read from a byte boundary, dropping any bits the previous block left.
  m_bits.ByteAlign();
  for (;;) {
    const uint32_t id = m_bits.GetBits(3);
    if (id == kEnd) break;
    switch (id) {
      case kSingleChannel: {
        // The element keeps its state from earlier frames; Read returns the element's tag.
        auto& element = ElementOf(m_single);
        const int32_t tag = element.Read(format);
        format.channelsInFrame += OutputIfSelected(element, tag, false, output);
        break;
      }
      case kChannelPair: {
        auto& element = ElementOf(m_pair);
        const int32_t tag = element.Read(format);
        format.channelsInFrame += OutputIfSelected(element, tag, true, output);
        break;
      }
      case kCouplingChannel:
        throw EUnimplemented();
      case kLfeChannel: {
        auto& element = ElementOf(m_lfe);
        const int32_t tag = element.Read(format);
        format.channelsInFrame += OutputIfSelected(element, tag, false, output);
        break;
      }
      case kDataStream:
        SkipDataStreamElement();
        break;
      case kProgramConfig:
        // A program config element replaces the current program, which picks the output element
        // for the elements that follow.
        m_adifHeader.Program(m_currentProgram).Read(m_bits);
        break;
      case kFill:
        SkipFillElement();
        break;
    }
  }
  // When no element matched, 1024 silent frames of every output channel are written, so the buffer
  // never keeps an older block's audio.
  if (format.channelsInFrame == 0) std::memset(output, 0, sizeof(float) * 1024 * static_cast<size_t>(m_outputChannels));
  ++m_framesDecoded;
}

void CAacDecoder::SkipDataStreamElement() {
  m_bits.GetBits(4);  // element_instance_tag
  const bool align = m_bits.GetBits(1) != 0;
  uint32_t count = m_bits.GetBits(8);
  // A count of 255 takes an 8-bit addition, giving at most 510 bytes.
  if (count == 255) count += m_bits.GetBits(8);
  // Alignment comes after the count and before the data bytes.
  if (align) m_bits.ByteAlign();
  for (uint32_t i = 0; i < count; ++i) m_bits.GetBits(8);
}

void CAacDecoder::SkipFillElement() {
  uint32_t count = m_bits.GetBits(4);
  // A count of 15 is extended by an 8-bit value minus one. Example: an extension of 10 gives 15 +
  // 10 - 1 = 24 bytes.
  if (count == 15) count += m_bits.GetBits(8) - 1;
  for (uint32_t i = 0; i < count; ++i) m_bits.GetBits(8);
}

}  // namespace engine::aac

/*
 * Adapts CAacDecoder to the decoder filter interface. Configure stores the parameter block, and
 * Start rebuilds the bit reader, decoder and frame format from it. Decode produces nothing until a
 * Start succeeds. Each Decode runs one DecodeFrame into the media buffer, maps thrown exceptions
 * to filter codes, and reports no bytes for the first frame after each Start.
 */
#include "engine/aac/aac_decoder_filter.h"

#include <new>

#include "engine/aac/aac_tables.h"

namespace engine::aac {

CAacDecoderFilter::CAacDecoderFilter() = default;

// The decoder refers to the bit reader: it goes first.
CAacDecoderFilter::~CAacDecoderFilter() {
  m_decoder.reset();
  m_format.reset();
  m_bits.reset();
}

// The block is copied, so the caller's block need not outlive this call.
QVfiltErr CAacDecoderFilter::Configure(const CAacParams& block) {
  m_params = block;
  return Start();
}

QVfiltErr CAacDecoderFilter::Start() {
  m_framesDecoded = 0;
  // Freed decoder first, then format, then bit reader, in the same order as the destructor.
  m_decoder.reset();
  m_format.reset();
  m_bits.reset();
  const int index = SamplingFrequencyIndex(m_params.m_sampleRate);
  // The rate is checked through the index look-up, which gives -1 for a rate outside the table.
  if (index < 0 || m_params.m_channels < 1 || m_params.m_channels > 2) return QVFILT_BAD_FORMAT;
  // Packet framing is used only from version 2 with the flag set; m_value is then the base length
  // for short-form packet prefixes.
  const bool framed = m_params.m_version >= 2 && m_params.m_flag != 0;
  m_bits.reset(new (std::nothrow) CBitStream(framed, static_cast<int32_t>(m_params.m_value)));
  if (!m_bits) return QVFILT_NO_MEMORY;
  m_bits->SetSource(&m_source);
  m_decoder.reset(new (std::nothrow) CAacDecoder(*m_bits, static_cast<int>(m_params.m_channels)));
  m_format.reset(new (std::nothrow) AacFrameFormat());
  // After a failed allocation, Decode answers QVFILT_WRONG_STATE until a later Start succeeds.
  if (!m_decoder || !m_format) return QVFILT_NO_MEMORY;
  m_format->samplingFrequencyIndex = index;
  m_format->profile = 1;
  return QVFILT_OK;
}

// Built from the sample rate and the 1024 sample frames of each raw data block.
void CAacDecoderFilter::FrameDuration(CRationalTime* out) { *out = CRationalTime(m_params.m_sampleRate, 1024); }

QVfiltErr CAacDecoderFilter::Decode(uint8_t* memory, uint32_t* length) {
  *length = 0;
  // Without a successful Start there is nothing to decode.
  if (!m_decoder || !m_format) return QVFILT_WRONG_STATE;
  try {
    // Media buffers come from operator new[], aligned for any scalar type.
    m_decoder->DecodeFrame(reinterpret_cast<float*>(memory), *m_format);
  } catch (const CAacException& e) {
    // The end of input is not an error: the call succeeds with length 0.
    if (e.Code() == kAacEndOfFile) return QVFILT_OK;
    NoteRefusal(e.Message());
    // Unsupported window shapes get their own code. Every other decoder refusal becomes
    // QVFILT_WRONG_STATE once its message is noted.
    if (e.Code() == kAacUnsupportedWindowShape) return QVFILT_WINDOW_SHAPE;
    return QVFILT_WRONG_STATE;
  } catch (const AacSourceError& e) {
    // Errors from the byte source and from packet handling already carry a filter code.
    return static_cast<QVfiltErr>(e.code);
  }
  ++m_framesDecoded;
  // The first frame after Start is the filterbank's start-up delay: it is decoded but reported
  // with length 0.
  if (m_framesDecoded == 1) return QVFILT_OK;
  *length = m_params.m_channels * 4096;
  return QVFILT_OK;
}

}  // namespace engine::aac

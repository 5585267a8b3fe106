/*
 * Wraps CMp3Decoder as a decoder filter. Start builds a fresh decoder and a CMp3FilterInput that
 * pulls compressed bytes through ReadCompressed. Each Decode call asks the decoder for one frame
 * and maps its status codes to filter results. It also records the channel count, rate and frame
 * size, tells the format listener, and withholds the first kStartupDelaySamples samples per
 * channel. Start must run before Decode.
 */
#include "engine/mp3/mp3_decoder_filter.h"

#include <cstring>
#include <new>

namespace engine::mp3 {

void CMp3FilterInput::Read(uint8_t* buffer, size_t n, size_t* got) {
  *got = 0;
  if (!m_filter) throw QVFILT_WRONG_STATE;
  uint32_t arrived = 0;
  QVfiltErr error = m_filter->ReadCompressed(static_cast<uint32_t>(n), buffer, &arrived);
  // On failure *got stays 0.
  if (error != QVFILT_OK) throw error;
  *got = arrived;
  // A short read is what IsEndOfStream later reports to the decoder.
  if (arrived < n) m_end = true;
}

QVfiltErr CMp3DecoderFilter::Start() {
  m_framesDecoded = 0;
  m_samplesToDrop = kStartupDelaySamples;
  m_formatKnown = false;
  // The decoder holds a pointer to the input, so it is released first.
  m_decoder.reset();
  m_input.reset();
  m_decoder.reset(new (std::nothrow) CMp3Decoder());
  m_input.reset(new (std::nothrow) CMp3FilterInput(this));
  // If either allocation failed both are dropped, so Decode returns QVFILT_WRONG_STATE until a
  // Start succeeds.
  if (!m_decoder || !m_input) {
    m_decoder.reset();
    m_input.reset();
    return QVFILT_NO_MEMORY;
  }
  m_decoder->SetInputStream(m_input.get());
  SetEndOfInput(false);
  return QVFILT_OK;
}

QVfiltErr CMp3DecoderFilter::Configure(const CCodecParams* /*description*/) { return Start(); }

void CMp3DecoderFilter::FrameDuration(CRationalTime* out) {
  *out = m_formatKnown ? CRationalTime(m_sampleRate, static_cast<int32_t>(m_frameSamples)) : CRationalTime(0, 0);
}

// Stereo MPEG-1: 1152 × 2 × 2 = 4608 bytes, equal to kOutputBytes.
uint32_t CMp3DecoderFilter::FrameBytes() { return m_formatKnown ? m_frameSamples * m_channels * 2 : kOutputBytes; }

// Stereo: 2 × 2 × 1633 = 6532 bytes; 0 before the first frame.
uint32_t CMp3DecoderFilter::SilenceBytes() { return m_formatKnown ? m_channels * 2 * kStartupDelaySamples : 0; }

QVfiltErr CMp3DecoderFilter::Decode(uint8_t* memory, uint32_t* length) {
  *length = 0;
  if (!m_decoder || !m_input) return QVFILT_WRONG_STATE;
  int16_t* out = reinterpret_cast<int16_t*>(memory);
  size_t bytes = 0;
  for (;;) {
    Mp3Ssc status = m_decoder->DecodeFrame(out, kOutputBytes, &bytes);
    if (status == kSscOk) break;
    if (status == kSscCrcError || status == kSscSyncSearched) continue;  // nothing to play yet
    if (status == kSscSyncEof) {
      // The refusal is noted only if no frame has decoded since the filter was made.
      if (!m_anyFrameDecoded) NoteRefusal(m_decoder->FreeFormatSeen() ? kFreeFormatRefusal : kNoFrameRefusal);
      SetEndOfInput(true);
      return QVFILT_OK;
    }
    if (status == kSscSyncLost) {
      // The sample rate changed: the stream ends where it can no longer play at its rate.
      NoteRefusal("the MP3 stream changes its sample rate; it ends there");
      SetEndOfInput(true);
      return QVFILT_OK;
    }
    if (status == kSscNoMainData) {
      std::memset(memory, 0, bytes);  // the frame's time passes as silence
      break;
    }
    return QVFILT_WRONG_STATE;
  }

  const uint32_t channels = m_decoder->Channels();
  if (channels == 0) return QVFILT_WRONG_STATE;
  ++m_framesDecoded;
  m_anyFrameDecoded = true;
  m_channels = channels;
  m_sampleRate = m_decoder->SampleRate();
  // 4608 stereo bytes give 4608 / 4 = 1152 samples per channel.
  m_frameSamples = static_cast<uint32_t>(bytes / (channels * 2));
  m_formatKnown = true;
  *length = static_cast<uint32_t>(bytes);

  if (m_formatListener) {
    QVfiltErr error = m_formatListener->SetFormat(CAudioFormat(m_sampleRate, m_channels, SAMPLE_S16));
    if (error != QVFILT_OK) return error;
  }

  // Start-up delay: whole frames are withheld, then the front of the frame that ends it.
  if (m_samplesToDrop >= m_frameSamples) {
    // A 576-sample stream loses its first two frames: 1633 → 1057 → 481.
    m_samplesToDrop -= m_frameSamples;
    *length = 0;
  } else if (m_samplesToDrop > 0) {
    const uint32_t frameBytes = m_channels * 2;
    const uint32_t keep = m_frameSamples - m_samplesToDrop;
    // Stereo 1152-sample frames: the first is withheld, leaving 481. The second keeps 671 samples,
    // moved forward 481 × 4 = 1924 bytes, for a length of 2684.
    std::memmove(memory, memory + m_samplesToDrop * frameBytes, keep * frameBytes);
    *length = keep * frameBytes;
    m_samplesToDrop = 0;
  }
  return QVFILT_OK;
}

}  // namespace engine::mp3

#include "engine/ac3/ac3_decoder_filter.h"

#include <cstring>

#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_frame_splitter.h"

namespace engine {

namespace {
constexpr uint32_t kWindowBytes = 20;
constexpr int kMaxWindows = 216;  // 20 + 215 x 19 = 4105 bytes searched for a sync word

bool IsSyncAt(const uint8_t* p) {
  unsigned word = static_cast<unsigned>(p[0]) << 8 | p[1];
  return word == 0x0B77 || word == 0xEED0;
}
}  // namespace

QVfiltErr CAc3DecoderFilter::Configure(const CAc3Params& block) {
  m_formatKnown = 0;
  m_params.m_flag = block.m_flag;
  m_params.m_continuousStream = block.m_continuousStream;
  m_configured = 1;
  return Start();
}

QVfiltErr CAc3DecoderFilter::Start() {
  if (m_configured) m_decoder.Start();
  m_firstFrame = 1;
  m_formatKnown = 0;
  return QVFILT_OK;
}

void CAc3DecoderFilter::FrameDuration(CRationalTime* out) {
  *out = CRationalTime(m_sampleRate, ac3::kAc3SamplesPerFrame);
}

uint32_t CAc3DecoderFilter::FrameBytes() {
  return m_formatKnown ? static_cast<uint32_t>(m_channels) * 6144u : 12288u;
}

QVfiltErr CAc3DecoderFilter::ReadExactly(uint32_t n, uint8_t* memory) {
  uint32_t got = 0;
  QVfiltErr error = ReadInput(n, memory, &got);
  if (error != QVFILT_OK) return error;
  return got < n ? QVFILT_WRONG_STATE : QVFILT_OK;
}

QVfiltErr CAc3DecoderFilter::FindSync() {
  uint8_t* window = m_frameBytes;
  QVfiltErr error = ReadExactly(kWindowBytes, window);
  if (error != QVFILT_OK) return error;
  for (int tries = 1;; ++tries) {
    for (uint32_t at = 0; at + 1 < kWindowBytes; ++at) {
      // Byte-swapped frames are never decoded, but a search that ends without a frame says so.
      if (ac3::IsByteSwappedAc3Header(window + at, kWindowBytes - at)) NoteRefusal(ac3::kByteSwappedRefusal);
      if (!IsSyncAt(window + at)) continue;
      // Move the sync word to the front and fill the window again behind it.
      std::memmove(window, window + at, kWindowBytes - at);
      return at == 0 ? QVFILT_OK : ReadExactly(at, window + kWindowBytes - at);
    }
    if (tries >= kMaxWindows) return QVFILT_NO_SYNC;
    window[0] = window[kWindowBytes - 1];
    error = ReadExactly(kWindowBytes - 1, window + 1);
    if (error != QVFILT_OK) return error;
  }
}

QVfiltErr CAc3DecoderFilter::Decode(uint8_t* memory, uint32_t* length) {
  *length = 0;
  if (!m_configured) return QVFILT_WRONG_STATE;
  const bool endKnown = IsEndOfInput();
  QVfiltErr error = FindSync();
  // A source may learn of its end only after it has handed over the last frame: the search then
  // meets the end before any frame begins, and this empty output carries the end of the stream.
  // Pulls past an end already told fail as before.
  if (error == QVFILT_WRONG_STATE && !endKnown && IsEndOfInput()) return QVFILT_OK;
  if (error != QVFILT_OK) return error;
  ac3::Ac3BytesToWords(m_frameBytes, kWindowBytes / 2, m_frame);

  ac3::Ac3FrameHeader header = m_decoder.ParseHeader(m_frame);
  if (header.status != 0) {
    if (ac3::IsEac3Header(m_frameBytes, kWindowBytes)) NoteRefusal(ac3::kEac3Refusal);
    return QVFILT_FRAMING;
  }
  m_channels = header.channels;  // already at most two: the core mixes down
  m_sampleRate = header.sampleRate;
  m_formatKnown = 1;
  if (m_listener != nullptr) {
    error = m_listener->SetFormat(CAudioFormat(static_cast<uint32_t>(m_sampleRate), static_cast<uint32_t>(m_channels),
                                               SAMPLE_FLOAT));
    if (error != QVFILT_OK) return error;
  }

  const uint32_t frameBytes = static_cast<uint32_t>(header.frameWords) * 2;
  error = ReadExactly(frameBytes - kWindowBytes, m_frameBytes + kWindowBytes);
  if (error != QVFILT_OK) return error;
  ac3::Ac3BytesToWords(m_frameBytes + kWindowBytes, (frameBytes - kWindowBytes) / 2, m_frame + kWindowBytes / 2);

  // The caller's memory holds OutputSize bytes: a whole stereo frame of floats.
  float* out = reinterpret_cast<float*>(memory);
  try {
    m_decoder.DecodeBlocks(m_frame, m_channels, out);
  } catch (const ac3::Ac3Error&) {
    return QVFILT_WRONG_STATE;
  }
  const size_t blockSamples = 256u * static_cast<size_t>(m_channels);
  size_t samples = 6 * blockSamples;
  if (m_firstFrame) {
    // The first block after Start only carries the overlap of nothing: drop it.
    std::memmove(out, out + blockSamples, 5 * blockSamples * sizeof(float));
    samples = 5 * blockSamples;
  }
  for (size_t i = 0; i < samples; ++i) out[i] *= 32768.0f;
  m_firstFrame = 0;
  *length = static_cast<uint32_t>(samples * sizeof(float));
  return QVFILT_OK;
}

}  // namespace engine

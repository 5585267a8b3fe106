#include "engine/mp3/mp3_decoder.h"

namespace engine::mp3 {

CMp3Decoder::CMp3Decoder() : m_layer3(std::make_unique<CMp3Layer3Decoder>(m_bitstream)) { Reset(); }

void CMp3Decoder::Reset() {
  m_end = false;
  m_rateChanged = false;
  m_channels = 0;
  m_sampleRate = 0;
  m_info = CMp3FrameHeader{};
  m_bitstream.Reset();
  m_layer3->Reset(true);
}

Mp3Ssc CMp3Decoder::DecodeFrame(int16_t* out, size_t size, size_t* bytes) {
  *bytes = 0;
  if (m_rateChanged) return kSscSyncLost;
  Mp3Ssc status = m_bitstream.SyncFrame();
  if (Mp3SscSucceeded(status)) {
    const CMp3FrameHeader& header = m_bitstream.Header();
    // Only a frame that follows the last one directly changes the rate; one found after
    // skipped bits may be a stray pattern, and is decoded and dropped as before.
    if (status == kSscOk && m_sampleRate != 0 && header.sampleRate != m_sampleRate) {
      m_rateChanged = true;
      m_end = true;
      return kSscSyncLost;
    }
    const unsigned channels = m_channels ? m_channels : header.channels;
    Mp3Ssc result = m_layer3->DecodeFrame(out, size, channels, bytes);
    if (status != kSscCrcError) status = result;
    m_info = header;
    if (status == kSscOk || status == kSscNoMainData) {
      m_channels = channels;
      m_sampleRate = header.sampleRate;
    }
  } else if (status == kSscSyncEof) {
    m_end = true;
  }
  return status;
}

}  // namespace engine::mp3

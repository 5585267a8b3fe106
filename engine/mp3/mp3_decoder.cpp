#include "engine/mp3/mp3_decoder.h"

namespace engine::mp3 {

CMp3Decoder::CMp3Decoder() : m_layer3(std::make_unique<CMp3Layer3Decoder>(m_bitstream)) { Reset(); }

void CMp3Decoder::Reset() {
  m_end = false;
  m_bitstream.Reset();
  m_layer3->Reset(true);
}

Mp3Ssc CMp3Decoder::DecodeFrame(int16_t* out, size_t size, size_t* bytes) {
  *bytes = 0;
  Mp3Ssc status = m_bitstream.SyncFrame();
  if (Mp3SscSucceeded(status)) {
    Mp3Ssc result = m_layer3->DecodeFrame(out, size, bytes);
    if (status != kSscCrcError) status = result;
    m_info = m_bitstream.Header();
  } else if (status == kSscSyncEof) {
    m_end = true;
  }
  return status;
}

}  // namespace engine::mp3

#pragma once
// The last filter of every decoder chain: a stream adapter over the packet scheduler's decoded
// frames, which hands frames on as they come or fills a caller's buffer from as many as needed,
// padding the last one with zeros.
#include "engine/decoder_filter.h"
#include "engine/stream_adapter.h"

namespace engine {

class CDecoderOutputAdapter : public CStreamAdapter {
 public:
  // The decoder filter is not owned; it tells the adapter the size of a frame.
  explicit CDecoderOutputAdapter(CDecoderFilter* decoder = nullptr) : CStreamAdapter(true), m_decoder(decoder) {}

  void SetDecoder(CDecoderFilter* decoder) { m_decoder = decoder; }
  uint32_t ChunkSize() override { return m_decoder != nullptr ? m_decoder->FrameBytes() : 0; }
  // Decoded frames are always the decoder's own buffers, so a passed buffer is replaced by the
  // next frame rather than filled.
  QVfiltErr PullChunk(uint32_t /*pin*/, CMediaBuffer** buffer) override {
    CMediaBuffer* frame = nullptr;
    const QVfiltErr error = PullFromPin(0, &frame);
    *buffer = frame;
    return error;
  }

 private:
  CDecoderFilter* m_decoder;
};

}  // namespace engine

#pragma once
// The last filter of every decoder chain (AAC, AC-3, MP3): a stream adapter over the packet
// scheduler's output 0 that re-chunks decoded frames, padding the last buffer of a stream with
// zeros. Its chunk size is the decoder filter's frame size.
//
// Threads: as every filter, pulled by the decode thread only.
#include <cstdint>

#include "engine/decoder_filter.h"
#include "engine/stream_adapter.h"

namespace engine {

class CDecoderOutputAdapter : public CStreamAdapter {
 public:
  CDecoderOutputAdapter() : CStreamAdapter(true) {}

  // The decoder filter whose frame size sets the chunk size (not owned).
  void SetDecoder(CDecoderFilter* decoder) { m_decoder = decoder; }

  // The decoder filter's FrameBytes; 0 before SetDecoder.
  uint32_t ChunkSize() override { return m_decoder != nullptr ? m_decoder->FrameBytes() : 0; }
  // The next decoded frame, pulled through input pin 0.
  QVfiltErr PullChunk(uint32_t /*pin*/, CMediaBuffer** buffer) override { return PullFromPin(0, buffer); }

 private:
  CDecoderFilter* m_decoder = nullptr;
};

}  // namespace engine

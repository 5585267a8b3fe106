#pragma once
// CMp3ChainFilter: the decoder chain the decoder stage builds for MP3 song files (codec types
// 6 and 7): packet scheduler -> MP3 decoder filter -> decoder output adapter.
//
// Threads: Open and SetOutput run on the thread that builds the chain; pulls come from the
// decode thread.
#include "engine/codec_params.h"
#include "engine/decoder_chain_filter.h"
#include "engine/format_listener.h"

namespace engine::mp3 {

class CMp3ChainFilter : public CDecoderChainFilter {
 public:
  // Builds and connects the three inner filters, replacing those of an earlier Open. Returns
  // QVFILT_OK, QVFILT_NO_MEMORY, or the first failure of a configure, start or connect step.
  QVfiltErr Open(const CMp3Params& description);
  // The decoder filter's format listener (not owned); kept for later Opens too.
  void SetOutput(CFormatListener* listener);

 private:
  CFormatListener* m_listener = nullptr;
};

}  // namespace engine::mp3

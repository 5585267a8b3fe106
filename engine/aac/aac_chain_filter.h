#pragma once
// CAacChainFilter: the decoder chain the decoder stage builds for AAC song files and streams:
// packet scheduler -> AAC decoder filter -> decoder output adapter.
//
// Threads: Open runs on the thread that builds the chain; pulls come from the decode thread.
#include "engine/codec_params.h"
#include "engine/decoder_chain_filter.h"

namespace engine::aac {

class CAacChainFilter : public CDecoderChainFilter {
 public:
  // Builds and connects the three inner filters, replacing those of an earlier Open. Returns
  // QVFILT_OK, QVFILT_NO_MEMORY, or the first failure of a configure, start or connect step
  // (QVFILT_BAD_FORMAT for a block the decoder filter refuses).
  QVfiltErr Open(const CAacParams& block);
};

}  // namespace engine::aac

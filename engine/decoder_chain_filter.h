#pragma once
// The common shape of the codec decoder chains (AAC, AC-3, MP3): packet scheduler (inner 0)
// -> decoder filter (inner 1) -> decoder output adapter (inner 2). A codec's chain makes its
// decoder filter and says how to configure it; Build does the rest.
//
// Threads: Build runs on the thread that builds the chain; pulls come from the decode thread.
#include <functional>

#include "engine/chain_filter.h"
#include "engine/decoder_filter.h"

namespace engine {

class CDecoderChainFilter : public CChainFilter {
 protected:
  CDecoderChainFilter() : CChainFilter(3) {}

  // Replaces the inner filters of an earlier build. The chain owns decoder from the call on
  // (null means its allocation failed). Returns QVFILT_OK, QVFILT_NO_MEMORY, or the first
  // failure of configure or of a start or connect step.
  QVfiltErr Build(uint8_t passThrough, CDecoderFilter* decoder, const std::function<QVfiltErr()>& configure);
};

}  // namespace engine

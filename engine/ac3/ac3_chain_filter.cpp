/*
 * Opens the AC-3 decoder chain with a configured decoder filter, then hands that filter a format
 * listener.
 */
#include "engine/ac3/ac3_chain_filter.h"

#include <new>

namespace engine {

QVfiltErr CAc3ChainFilter::Open(const CAc3Params& block) {
  return OpenDecoderChain(block.m_continuousStream != 0, true, [&block](QVfiltErr* error) -> CDecoderFilter* {
    auto* decoder = new (std::nothrow) CAc3DecoderFilter;
    // When the allocation fails, the lambda returns null and leaves the error untouched.
    if (decoder != nullptr) *error = decoder->Configure(block);
    return decoder;
  });
}

void CAc3ChainFilter::SetOutput(CFormatListener* listener) {
  // Does nothing when there is no decoder yet.
  if (auto* decoder = static_cast<CAc3DecoderFilter*>(GetDecoder())) decoder->SetFormatListener(listener);
}

}  // namespace engine

/*
 * Opens the AAC decoder chain with a factory that makes the decoder filter and configures it from
 * the parameter block.
 */
#include "engine/aac/aac_chain_filter.h"

#include <new>

#include "engine/aac/aac_decoder_filter.h"

namespace engine::aac {

QVfiltErr CAacChainFilter::Open(const CAacParams& block) {
  return OpenDecoderChain(block.m_continuousStream != 0, true, [&block](QVfiltErr* error) -> CDecoderFilter* {
    auto* decoder = new (std::nothrow) CAacDecoderFilter();
    // Configure's result goes back through error; a null return stands for a failed allocation.
    if (decoder != nullptr) *error = decoder->Configure(block);
    return decoder;
  });
}

}  // namespace engine::aac

/*
 * Builds the MP3 decoder chain. Open gives OpenDecoderChain a factory that creates the decoder
 * filter, hands it the stored format listener and configures it from the description, reporting
 * the configure result through error.
 */
#include "engine/mp3/mp3_chain_filter.h"

#include <new>

#include "engine/mp3/mp3_decoder_filter.h"

namespace engine::mp3 {

// The description sets only pass-through; the scheduler keeps its other defaults.
QVfiltErr CMp3ChainFilter::Open(const CMp3Params& description) {
  return OpenDecoderChain(description.m_continuousStream != 0, true, [&](QVfiltErr* error) -> CDecoderFilter* {
    auto* decoder = new (std::nothrow) CMp3DecoderFilter();
    // On allocation failure the factory returns null without setting error.
    if (decoder == nullptr) return nullptr;
    decoder->SetFormatListener(m_listener);
    *error = decoder->Configure(&description);
    return decoder;
  });
}

// The listener is stored so that later Opens pass it on, and it is also given to a decoder that
// has already been built.
void CMp3ChainFilter::SetOutput(CFormatListener* listener) {
  m_listener = listener;
  if (auto* decoder = static_cast<CMp3DecoderFilter*>(GetDecoder())) decoder->SetFormatListener(listener);
}

}  // namespace engine::mp3

#include "engine/mp3/mp3_chain_filter.h"

#include <new>

#include "engine/mp3/mp3_decoder_filter.h"

namespace engine::mp3 {

QVfiltErr CMp3ChainFilter::Open(const CMp3Params& description) {
  auto* decoder = new (std::nothrow) CMp3DecoderFilter();
  m_decoder = decoder;
  if (decoder) decoder->SetFormatListener(m_listener);
  QVfiltErr error = Build(description.m_continuousStream, decoder, [&] { return decoder->Configure(&description); });
  if (error != QVFILT_OK && GetInner(1) != decoder) m_decoder = nullptr;
  return error;
}

void CMp3ChainFilter::SetOutput(CFormatListener* listener) {
  m_listener = listener;
  if (m_decoder) m_decoder->SetFormatListener(listener);
}

}  // namespace engine::mp3

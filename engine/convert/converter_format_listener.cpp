/*
 * Makes each format the decoder reports the input format of a copied converter block, then
 * reconfigures the target converter with it; with no target it returns QVFILT_WRONG_STATE.
 */
#include "engine/convert/converter_format_listener.h"

#include "engine/convert/converter_filter.h"

namespace engine {

void CConverterFormatListener::SetTarget(const CConversionParams& block, CConverterFilter* converter) {
  m_params.CopyFrom(block);
  m_converter = converter;
}

QVfiltErr CConverterFormatListener::OnFormatChanged(uint32_t rate, uint32_t channels, int32_t type) {
  m_params.m_inputFormat = CAudioFormat(rate, channels, type);
  if (m_converter == nullptr) return QVFILT_WRONG_STATE;
  return m_converter->SetOutputFormat(m_params);
}

}  // namespace engine

#pragma once
// The format listener the decoder stage hands to the AC-3 and MP3 chains: when the decoder filter
// learns the stream's format, the converter is configured with it as input format.
#include "engine/codec_params.h"
#include "engine/format_listener.h"

namespace engine {

class CConverterFilter;

class CConverterFormatListener : public CFormatListener {
 public:
  // Keeps a copy of the converter block and the converter to reconfigure.
  void SetTarget(const CConversionParams& block, CConverterFilter* converter);
  QVfiltErr OnFormatChanged(uint32_t rate, uint32_t channels, int32_t type) override;

 private:
  CConverterFilter* m_converter = nullptr;
  CConversionParams m_params;
};

}  // namespace engine

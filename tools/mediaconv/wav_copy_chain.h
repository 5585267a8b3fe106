#pragma once
// The conversion chain of a WAV file at its own format: WAV reader, one ring, WAV writer; the
// samples are copied unchanged.
#include <string>

#include "media/conversion_chain.h"

namespace mediaconv {

class CWavCopyChain : public media::CConversionChain {
 public:
  explicit CWavCopyChain(engine::CServiceBase* owner) : CConversionChain(owner) {}
  ~CWavCopyChain() override;

  int Open(const std::string& path) override;
  int Prepare() override;
  void OnElementDrained(engine::CMediaElement* element) override { FinishConversion(element); }
};

}  // namespace mediaconv

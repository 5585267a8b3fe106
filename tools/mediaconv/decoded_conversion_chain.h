#pragma once
// The conversion chain the tool builds for raw codec streams: a memory or file source, the decoder stage
// configured from the source's format and codec configuration, and the WAV writer, which
// takes the decoder's output format.
#include <string>

#include "media/conversion_chain.h"
#include "engine/source_element.h"

namespace mediaconv {

class CDecodedConversionChain : public media::CConversionChain {
 public:
  explicit CDecodedConversionChain(engine::CServiceBase* owner) : CConversionChain(owner) {}
  ~CDecodedConversionChain() override;

  // source: made with this chain as its owner; the chain owns it from here on.
  void AdoptSource(engine::CSourceElement* source);

  int Open(const std::string& path) override;
  int Prepare() override;
  void OnElementDrained(engine::CMediaElement* element) override { FinishConversion(element); }

 protected:
  int GetOutputFileFormat(engine::CMediaFormat* format) override;

 private:
  // The decoder stage, configured; kErrDeviceCreateFailed when it cannot be made.
  int MakeDecoder();
};

}  // namespace mediaconv

#pragma once
// The chain the decoder stage builds for AC-3: packet scheduler, AC-3 decoder filter and
// output adapter.
#include "engine/ac3/ac3_decoder_filter.h"
#include "engine/codec_params.h"
#include "engine/decoder_chain_filter.h"

namespace engine {

class CAc3ChainFilter : public CDecoderChainFilter {
 public:
  // The block's continuous-stream flag becomes the scheduler's pass-through flag.
  QVfiltErr Open(const CAc3Params& block);
  // Gives the decoder filter its format listener (not owned); called after Open.
  void SetOutput(CFormatListener* listener);
};

}  // namespace engine

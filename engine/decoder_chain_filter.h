#pragma once
// What the AAC, AC-3 and MP3 chains share: three inner filters, the packet scheduler (0), the
// codec's decoder filter (1) and the output adapter (2), wired so that the scheduler feeds the
// decoder's reads and hands its frames to the adapter. Each chain's Open calls OpenDecoderChain
// with a function that creates and configures its decoder filter.
#include <functional>

#include "engine/chain_filter.h"
#include "engine/decoder_filter.h"
#include "engine/decoder_output_adapter.h"
#include "engine/packet_scheduler.h"

namespace engine {

class CDecoderChainFilter : public CChainFilter {
 public:
  CDecoderChainFilter() : CChainFilter(3) {}

  CPacketScheduler* GetScheduler() const { return static_cast<CPacketScheduler*>(GetInner(0)); }
  CDecoderFilter* GetDecoder() const { return static_cast<CDecoderFilter*>(GetInner(1)); }

 protected:
  // Creates and configures the decoder filter; nullptr (with *error set) when it cannot.
  using DecoderMaker = std::function<CDecoderFilter*(QVfiltErr* error)>;

  // Builds the chain afresh: QVFILT_NO_MEMORY when a filter cannot be made, else the first
  // non-zero result of a configure, start or connect step. Filters already made stay inner
  // filters and go with the chain.
  QVfiltErr OpenDecoderChain(bool passThrough, bool repeatSingleGap, const DecoderMaker& makeDecoder);
};

}  // namespace engine

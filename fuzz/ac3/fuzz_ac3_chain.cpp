// The whole AC-3 decoder chain over arbitrary bytes, as packets from a source filter: sync
// search, header checks, frame reads across packet boundaries, the core and the output. The last
// byte chooses the packet sizes and the scheduler mode; the bytes before it are the stream.
#include <cstddef>
#include <cstdint>

#include "engine/ac3/ac3_chain_filter.h"
#include "engine/format_listener.h"
#include "fuzz/support/chain_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::CFormatListener listener;
  engine::CAc3ChainFilter chain;
  engine::CAc3Params params;
  params.m_continuousStream = fuzz_support::ContinuousStream(data[size - 1]);
  if (chain.Open(params) != engine::QVFILT_OK) return 0;
  chain.SetOutput(&listener);
  fuzz_support::PullToEnd(chain, fuzz_support::Packets(data, size - 1, data[size - 1]));
  return 0;
}

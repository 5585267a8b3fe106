// The whole MP3 decoder chain over arbitrary bytes, as packets from a source filter: the
// decoder filter's reads, frame sync, the bit reservoir across packets and the output. The last
// byte chooses the packet sizes and the scheduler mode; the bytes before it are the stream.
#include <cstddef>
#include <cstdint>

#include "engine/format_listener.h"
#include "engine/mp3/mp3_chain_filter.h"
#include "fuzz/support/chain_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::CFormatListener listener;
  engine::mp3::CMp3ChainFilter chain;
  chain.SetOutput(&listener);
  engine::CMp3Params params;
  params.m_continuousStream = fuzz_support::ContinuousStream(data[size - 1]);
  if (chain.Open(params) != engine::QVFILT_OK) return 0;
  fuzz_support::PullToEnd(chain, fuzz_support::Packets(data, size - 1, data[size - 1]));
  return 0;
}

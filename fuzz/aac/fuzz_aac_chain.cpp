// The whole AAC decoder chain over arbitrary bytes, as packets from a source filter. The first
// byte chooses the stream description as in the decoder target (bit 0: stereo, bit 1: packet
// framing, bits 2-5: sampling-frequency index modulo 12, bits 6-7: base packet length / 64);
// the last the packet sizes and the scheduler mode; the bytes between are the compressed input.
#include <cstddef>
#include <cstdint>

#include "engine/aac/aac_chain_filter.h"
#include "engine/aac/aac_tables.h"
#include "fuzz/support/chain_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::aac;
  if (size < 2) return 0;
  engine::CAacParams params;
  params.m_channels = (data[0] & 1) ? 2 : 1;
  params.m_flag = (data[0] & 2) ? 1 : 0;
  params.m_sampleRate = static_cast<uint32_t>(kSamplingRates[((data[0] >> 2) & 15) % kSampleRateCount].sampleRate);
  params.m_value = (data[0] >> 6) * 64u;
  params.m_continuousStream = fuzz_support::ContinuousStream(data[size - 1]);
  CAacChainFilter chain;
  if (chain.Open(params) != engine::QVFILT_OK) return 0;
  fuzz_support::PullToEnd(chain, fuzz_support::Packets(data + 1, size - 2, data[size - 1]));
  return 0;
}

// Reads the input as a configuration blob of every parameter block; a block that reads writes
// back what it read and reads it again unchanged. A converter block that reads configures the
// format converter (with an input format from the blob's last bytes) and converts the blob; an
// AAC block that reads configures the AAC chain, which decodes the bytes behind the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/aac/aac_chain_filter.h"
#include "engine/codec_params.h"
#include "engine/convert/converter_engine.h"
#include "fuzz/support/chain_fuzz.h"

using namespace engine;

namespace {

template <typename Block>
void RoundTrip(const uint8_t* data, size_t size) {
  Block block;
  if (block.ReadBlob(data, size) != QVFILT_OK) return;
  std::vector<uint8_t> written(64);
  const size_t n = block.WriteBlob(written.data(), written.size());
  if (n == 0) std::abort();
  Block again;
  if (again.ReadBlob(written.data(), n) != QVFILT_OK) std::abort();
  std::vector<uint8_t> rewritten(64);
  if (again.WriteBlob(rewritten.data(), rewritten.size()) != n || written != rewritten) std::abort();
}

void Convert(const uint8_t* data, size_t size) {
  CConversionParams block;
  if (block.ReadBlob(data, size) != QVFILT_OK || size < 4) return;
  // Keep the tables small enough for the fuzzer's pace; sizes beyond are checked by the tests.
  const uint32_t rates[] = {8000, 11025, 22050, 44100, 48000, 12000, 32000, 96000};
  block.m_inputFormat = CAudioFormat(rates[data[size - 1] % 8], data[size - 2] % 9, data[size - 3] % 8);
  block.m_outputFormat.m_sampleRate = rates[(data[size - 1] >> 3) % 8];
  if (block.m_halfLength > 64) return;
  CConverterEngine engine;
  if (engine.Configure(block) != QVFILT_OK) return;
  std::vector<uint8_t> input(data, data + size);
  for (bool flush : {false, true}) {
    const uint32_t capacity = engine.OutputBytesFor(static_cast<uint32_t>(input.size()), flush);
    if (capacity > (1u << 24)) return;
    std::vector<uint8_t> output(capacity + 1);
    uint32_t length = 0;
    if (engine.Convert(input.data(), static_cast<uint32_t>(input.size()), output.data(), capacity, &length, flush) ==
            QVFILT_OK &&
        length > capacity)
      std::abort();
    input.assign(data, data + size);
  }
}

// An AAC block that reads opens the AAC chain with what it read (any channel count, rate,
// framing and base packet length) and decodes the bytes after the block.
void DecodeAac(const uint8_t* data, size_t size) {
  CAacParams block;
  if (block.ReadBlob(data, size) != QVFILT_OK) return;
  const size_t used = 1 + block.BodySize(data[0]);
  aac::CAacChainFilter chain;
  if (chain.Open(block) != QVFILT_OK) return;
  fuzz_support::PullToEnd(chain, fuzz_support::Packets(data + used, size - used, static_cast<uint8_t>(size)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A heap copy of exactly the input's size, so that a read past the blob is caught.
  std::vector<uint8_t> blob(data, data + size);
  const uint8_t* p = blob.empty() ? nullptr : blob.data();
  RoundTrip<CAacParams>(p, size);
  RoundTrip<CAc3Params>(p, size);
  RoundTrip<CMp3Params>(p, size);
  RoundTrip<CSchedulerParams>(p, size);
  RoundTrip<CConversionParams>(p, size);
  Convert(p, size);
  DecodeAac(p, size);
  return 0;
}

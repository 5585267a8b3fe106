// The first byte chooses the stream description (bit 0: stereo, bit 1: packet framing, bits
// 2-5: sampling-frequency index modulo 12, bits 6-7: base packet length / 64); the rest is
// the compressed input. Every outcome must be output or one of the decoder's exceptions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/aac_decoder.h"
#include "engine/aac/aac_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::aac;
  if (size < 1) return 0;
  const int channels = (data[0] & 1) ? 2 : 1;
  const bool framed = (data[0] & 2) != 0;
  const int rateIndex = ((data[0] >> 2) & 15) % kSampleRateCount;
  const int32_t base = (data[0] >> 6) * 64;
  MemoryByteSource source(data + 1, size - 1);
  CBitStream bits(framed, base);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, channels);
  AacFrameFormat format;
  format.samplingFrequencyIndex = rateIndex;
  format.profile = 1;
  std::vector<float> output(1024 * static_cast<size_t>(channels));
  // After an error decoding goes on with the next bits, as the decoder filter does.
  for (int frame = 0; frame < 64; ++frame) {
    try {
      decoder.DecodeFrame(output.data(), format);
    } catch (const CBitStream::EEndOfFile&) {
      break;
    } catch (const CAacException&) {
    } catch (const AacSourceError&) {
      break;
    }
  }
  return 0;
}

/*
 * Reads test fixtures and turns little-endian float files into samples for comparison. It feeds
 * headerless packet bytes through the decoder until the input runs out, and parses ADTS files.
 * Decode and parse failures become std::runtime_error.
 */
#pragma once
// Helpers of the AAC tests: reading fixtures and running the decoder core over an ADTS file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/aac/aac_decoder.h"
#include "engine/aac/aac_tables.h"
#include "support/file_bytes.h"
#include "tools/common/adts_reader.h"

namespace aac_test {

inline std::string DataPath(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/aac/" + name; }

inline std::vector<float> ReadF32(const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
  // Trailing bytes that do not fill a float are ignored: 10 bytes give 2 samples.
  std::vector<float> samples(bytes.size() / 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Assembled byte by byte as little-endian, so the result does not depend on the host's byte
    // order.
    uint32_t v = uint32_t{bytes[4 * i]} | (uint32_t{bytes[4 * i + 1]} << 8) | (uint32_t{bytes[4 * i + 2]} << 16) |
                 (uint32_t{bytes[4 * i + 3]} << 24);
    float f;
    static_assert(sizeof f == sizeof v);
    // The bits are copied, not cast, so the integer pattern becomes the float without breaking
    // aliasing rules.
    __builtin_memcpy(&f, &v, sizeof f);
    samples[i] = f;
  }
  return samples;
}

// Decodes every raw data block of a packet-framed stream until the input ends. Exceptions
// other than the end of input propagate.
inline std::vector<float> DecodePackets(const std::vector<uint8_t>& packets, int channels, int rateIndex) {
  using namespace engine::aac;
  MemoryByteSource source(packets);
  CBitStream bits(true, 0);
  bits.SetSource(&source);
  CAacDecoder decoder(bits, channels);
  AacFrameFormat format;
  format.samplingFrequencyIndex = rateIndex;
  format.profile = 1;
  std::vector<float> out;
  // One buffer of 1024 samples per channel, reused for every frame and appended whole to out.
  std::vector<float> frame(1024 * static_cast<size_t>(channels));
  for (;;) {
    try {
      // The packets carry no headers, so the caller's rate index and the fixed profile stand in
      // for what a frame header would give.
      decoder.DecodeFrame(frame.data(), format);
    } catch (const CBitStream::EEndOfFile&) {
      // End of input is the normal way out; a frame cut short by it is not appended.
      break;
    } catch (const CAacException& e) {
      // The count of frames decoded so far tells which packet failed.
      throw std::runtime_error("frame " + std::to_string(decoder.FramesDecoded()) + ": " + e.Message());
    }
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

inline tools::AdtsStream ReadAdts(const std::string& name) {
  tools::AdtsStream stream;
  std::string error;
  if (!tools::ReadAdtsStream(testsupport::ReadFileBytes(DataPath(name)), stream, error)) throw std::runtime_error(error);
  return stream;
}

}  // namespace aac_test

#pragma once
// Helpers of the AC-3 tests: fixture files and whole-stream decoding through the core.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_frame_decoder.h"
#include "engine/ac3/ac3_frame_splitter.h"
#include "support/file_bytes.h"

namespace ac3_test {

inline std::string DataPath(const std::string& name) {
  const char* env = std::getenv("TAVORO_TEST_DATA");
  return std::string(env ? env : TAVORO_TEST_DATA) + "/ac3/" + name;
}

inline std::vector<float> ReadFloats(const std::string& path) {
  std::vector<uint8_t> bytes = testsupport::ReadFileBytes(path);
  std::vector<float> values(bytes.size() / 4);
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                    static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    std::memcpy(&values[i], &bits, 4);
  }
  return values;
}

struct DecodedStream {
  std::vector<float> samples;  // interleaved, full scale +-1
  int channels = 0;
  int sampleRate = 0;
  int frames = 0;
  int refusedFrames = 0;   // header status non-zero
  int damagedFrames = 0;   // core raised Ac3Error
  int cutFrames = 0;
};

// Decodes every frame of a raw stream the way the decoder filter does, except that the first
// block is kept, so the output lines up with a reference decoder's. A damaged or cut frame
// leaves a frame of silence, as the filter's caller sees a gap.
inline DecodedStream DecodeStream(const std::vector<uint8_t>& stream) {
  DecodedStream out;
  ac3::Ac3FrameDecoder decoder;
  decoder.Start();
  ac3::Ac3FrameSplitter splitter(stream.data(), stream.size());
  ac3::Ac3FrameSpan span;
  std::vector<uint16_t> words(1920);
  std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
  while (splitter.Next(span)) {
    if (span.Cut()) {
      ++out.cutFrames;
      continue;
    }
    ac3::Ac3BytesToWords(span.data, span.length / 2, words.data());
    ac3::Ac3FrameHeader header = decoder.ParseHeader(words.data());
    if (header.status != 0) {
      ++out.refusedFrames;
      continue;
    }
    out.channels = header.channels;
    out.sampleRate = header.sampleRate;
    size_t count = static_cast<size_t>(ac3::kAc3SamplesPerFrame * header.channels);
    try {
      decoder.DecodeBlocks(words.data(), header.channels, pcm.data());
    } catch (const ac3::Ac3Error&) {
      ++out.damagedFrames;
      std::fill(pcm.begin(), pcm.begin() + static_cast<long>(count), 0.0f);
    }
    out.samples.insert(out.samples.end(), pcm.begin(), pcm.begin() + static_cast<long>(count));
    ++out.frames;
  }
  return out;
}

}  // namespace ac3_test

// Feeds arbitrary bytes through the AC-3 frame splitter and core, as a stream of frames: every
// frame found is decoded (a cut one padded with zeros, as a reader past the end sees).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_frame_decoder.h"
#include "engine/ac3/ac3_frame_splitter.h"
#include "engine/ac3/ac3_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint16_t> words(ac3::kMaxFrameWords);
  static std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
  ac3::Ac3FrameDecoder decoder;
  decoder.Start();
  ac3::Ac3FrameSplitter splitter(data, size);
  ac3::Ac3FrameSpan span;
  std::vector<uint8_t> frame;
  while (splitter.Next(span)) {
    frame.assign(span.data, span.data + span.size);
    frame.resize(span.length, 0);
    ac3::Ac3BytesToWords(frame.data(), span.length / 2, words.data());
    ac3::Ac3FrameHeader header = decoder.ParseHeader(words.data());
    if (header.status != 0) continue;
    try {
      decoder.DecodeBlocks(words.data(), header.channels, pcm.data());
    } catch (const ac3::Ac3Error&) {
      // a damaged frame; the next one starts afresh
    }
  }
  return 0;
}

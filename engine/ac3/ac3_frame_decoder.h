#pragma once
// Decodes whole AC-3 frames through the core with the decoder filter's parameters: output mode
// equal to the channel count (mono for 1/0 streams, stereo otherwise), LFE off, dual-mono
// mode 0, compression mode 2 with cut 0 and boost 1, PCM scale 1. Output is interleaved
// float with full scale +-1. Each decoder owns its core state: two decoders may run on two
// threads at once; one decoder is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ac3/ac3_core.h"

namespace ac3 {

struct Ac3FrameHeader {
  int status = 0;       // the core's header status; 0 when the frame can be decoded
  int channels = 0;     // output channels: 1 or 2
  int sampleRate = 0;   // Hz, after the half- and quarter-rate shift
  int frameWords = 0;   // frame length in 16-bit words
};

constexpr int kAc3SamplesPerFrame = 1536;

class Ac3FrameDecoder {
 public:
  Ac3FrameDecoder();
  ~Ac3FrameDecoder();
  Ac3FrameDecoder(const Ac3FrameDecoder&) = delete;
  Ac3FrameDecoder& operator=(const Ac3FrameDecoder&) = delete;

  // Restarts the core (dither generator and repeat counter); delay lines carry over.
  void Start();
  // Reads the header of a frame held in host-order words (at least 10).
  Ac3FrameHeader ParseHeader(const uint16_t* words);
  // Decodes the six blocks of a frame whose header was just parsed into out
  // (1536 x channels floats). The words must hold header.frameWords words.
  // Throws Ac3Error when the frame is damaged.
  void DecodeBlocks(const uint16_t* words, int channels, float* out);

  // The core state, for callers that dispatch to the core themselves.
  Ac3State& State() { return *m_state; }

 private:
  std::unique_ptr<Ac3State> m_state;
};

}  // namespace ac3

#pragma once
// Drives a decoder chain (packet scheduler, decoder filter, output adapter) over fuzz input the
// way playback does: the bytes arrive as packets from a source filter and the chain is pulled
// until it ends or reports an error. Every outcome must be output or an error value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/filter.h"
#include "engine/media_buffer.h"
#include "tests/support/scripted_source.h"

namespace fuzz_support {

// Cuts data into packets whose sizes cycle through a few lengths taken from `seed`, so that
// frames straddle packet boundaries in many ways.
inline std::vector<std::vector<uint8_t>> Packets(const uint8_t* data, size_t size, uint8_t seed) {
  const std::vector<size_t> sizes = {size_t{1} + seed % 7u * 97u, size_t{1} + seed / 7u % 5u,
                                     size_t{1} + seed % 3u * 700u};
  std::vector<uint8_t> bytes(data, data + size);
  return engine::CutInto(bytes, sizes);
}

// The seed's top bit chooses between a continuous stream and one frame per packet, the two
// ways the packet scheduler feeds the decoder.
inline uint8_t ContinuousStream(uint8_t seed) { return (seed & 0x80) ? 0 : 1; }

// Pulls the opened chain fed by the packets until the end of the stream, an error or the pull
// bound (which only guards the target: each pull decodes at most one frame).
inline void PullToEnd(engine::CFilter& chain, std::vector<std::vector<uint8_t>> packets) {
  engine::ScriptedSource source(std::move(packets));
  if (chain.Connect(0, &source, 0) != engine::QVFILT_OK) return;
  for (int pull = 0; pull < 4096; ++pull) {
    engine::CMediaBuffer* buffer = nullptr;
    const engine::QVfiltErr error = chain.PullOutput(0, &buffer);
    bool end = true;
    if (buffer != nullptr) {
      if (buffer->GetLength() > buffer->GetCapacity()) std::abort();
      end = buffer->IsEndOfStream();
      engine::CMediaBuffer::Release(buffer);
    }
    if (error != engine::QVFILT_OK || end) break;
  }
  chain.Connect(0, nullptr, 0);
}

}  // namespace fuzz_support

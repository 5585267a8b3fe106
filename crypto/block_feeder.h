#pragma once
// The buffering shared by the block digests: input completes the partial block held in the
// context, whole blocks go straight from the input to the compression function, and the rest
// waits in the buffer.
#include <cstdint>

#include "crypto/toolkit_memory.h"

namespace crypto {

// `compress(blocks, count)` takes whole blocks of BlockSize bytes. `buffered` is the count of
// bytes already in `buffer`; the new count is buffered + inLen modulo BlockSize.
template <uint32_t BlockSize, typename Compress>
void FeedBlocks(unsigned char* buffer, uint32_t buffered, const unsigned char* in, uint32_t inLen,
                Compress compress) {
  uint32_t at = 0;
  if (buffered != 0) {
    const uint32_t room = BlockSize - buffered;
    if (inLen < room) {
      ToolkitMemcpy(buffer + buffered, in, inLen);
      return;
    }
    ToolkitMemcpy(buffer + buffered, in, room);
    compress(buffer, 1u);
    at = room;
  }
  const uint32_t blocks = (inLen - at) / BlockSize;
  if (blocks != 0) compress(in + at, blocks);
  at += blocks * BlockSize;
  ToolkitMemcpy(buffer, in + at, inLen - at);
}

}  // namespace crypto

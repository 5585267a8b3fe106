// Drives a ring buffer or a block queue with a sequence of reservations and commits taken from
// the input, against a model of the byte stream: any byte lost, repeated or reordered, and any
// access outside the buffers, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "engine/block_queue.h"
#include "engine/ring_buffer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool queue = data[0] & 1;
  const size_t capacity = 1 + data[1];
  std::unique_ptr<engine::CRingBuffer> buffer;
  if (queue)
    buffer = std::make_unique<engine::CBlockQueue>(capacity, nullptr, nullptr);
  else
    buffer = std::make_unique<engine::CRingBuffer>(capacity, nullptr, nullptr);

  std::deque<uint8_t> model;  // written and not yet released, in order
  size_t reserved = 0;        // of model's front, reserved for reading
  int openReads = 0;
  uint8_t next = 0;
  for (size_t at = 2; at + 1 < size; at += 2) {
    const size_t n = data[at + 1];
    switch (data[at] % 6) {
      case 0: {  // write n bytes, commit some of them
        uint8_t* span = buffer->ReserveWrite(n);
        if (!span) break;
        size_t keep = n ? data[at] % (n + 1) : 0;
        for (size_t i = 0; i < keep; ++i) model.push_back(span[i] = next++);
        buffer->CommitWrite(keep);
        break;
      }
      case 1: {  // reserve n bytes for reading (one open read on a queue)
        if (queue && openReads > 0) break;
        uint8_t* span = buffer->ReserveRead(n);
        if (!span) break;
        Check(reserved + n <= model.size());
        for (size_t i = 0; i < n; ++i) Check(span[i] == model[reserved + i]);
        reserved += n;
        ++openReads;
        break;
      }
      case 2: {  // release n bytes
        if (openReads == 0) break;
        size_t released = n < reserved ? n : reserved;
        buffer->CommitRead(n);
        model.erase(model.begin(), model.begin() + static_cast<ptrdiff_t>(released));
        reserved -= released;
        --openReads;
        break;
      }
      case 3:
        buffer->Reset();
        model.clear();
        reserved = 0;
        openReads = 0;
        break;
      case 4:
        buffer->SetEndOfData(n & 1);
        break;
      default:
        Check(buffer->GetReadable() == model.size() - reserved);
        Check(buffer->GetContiguousReadable() <= model.size() - reserved);
        Check(buffer->GetContiguousWritable() <= buffer->GetWritable() || queue);
        break;
    }
    Check(model.size() <= capacity + (queue ? 2 : 0));
  }
  return 0;
}

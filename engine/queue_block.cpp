#include "engine/queue_block.h"

#include <new>

namespace engine {

std::shared_ptr<CQueueBlock> CQueueBlock::New(size_t capacity) {
  std::shared_ptr<CQueueBlock> block(new (std::nothrow) CQueueBlock);
  if (!block) return nullptr;
  // Even an empty block has an address to hand out.
  block->m_data.reset(new (std::nothrow) uint8_t[capacity > 0 ? capacity : 1]);
  if (!block->m_data) return nullptr;
  block->m_capacity = capacity;
  return block;
}

}  // namespace engine

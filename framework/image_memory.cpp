#include "framework/image_memory.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/memory_pages.h"
#include "platform/mutex.h"

namespace framework {

namespace {

// The most memory kept while no image uses it.
constexpr size_t kKeptBytesBound = 32u << 20;
// From this size on a new block spans pages the process may never have touched: asking for
// them at once costs one call, against a fault for each.
constexpr size_t kPopulatedBytes = 16u << 10;

struct Block {
  void* memory = nullptr;
  size_t capacity = 0;
};

class KeptMemory {
 public:
  // A block of at least size bytes: the smallest kept one that holds it, else a new one.
  Block Take(size_t size) {
    {
      platform::MutexLock hold(m_lock);
      size_t best = m_blocks.size();
      for (size_t i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].capacity >= size && (best == m_blocks.size() || m_blocks[i].capacity < m_blocks[best].capacity)) best = i;
      if (best < m_blocks.size()) {
        const Block block = m_blocks[best];
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(best));
        m_keptBytes -= block.capacity;
        return block;
      }
    }
    Block fresh{std::malloc(size), size};
    // A large image is written whole at once (erased or drawn): its pages are had from the
    // system in one call, which costs far less than a fault for each of them.
    if (fresh.memory && size >= kPopulatedBytes) (void)platform::PopulatePages(fresh.memory, size);
    return fresh;
  }
  // Keeps block, dropping the oldest kept blocks while the bound is passed.
  void Give(Block block) {
    std::vector<void*> dropped;
    {
      platform::MutexLock hold(m_lock);
      if (block.capacity > kKeptBytesBound) {
        dropped.push_back(block.memory);
      } else {
        m_blocks.push_back(block);
        m_keptBytes += block.capacity;
        while (m_keptBytes > kKeptBytesBound) {
          m_keptBytes -= m_blocks.front().capacity;
          dropped.push_back(m_blocks.front().memory);
          m_blocks.erase(m_blocks.begin());
        }
      }
    }
    for (void* memory : dropped) std::free(memory);
  }

 private:
  platform::Mutex m_lock;
  std::vector<Block> m_blocks GUARDED_BY(m_lock);
  size_t m_keptBytes GUARDED_BY(m_lock) = 0;
};

// Never destroyed: images may go after static destruction began.
KeptMemory& Kept() {
  static KeptMemory* kept = new KeptMemory();
  return *kept;
}

void GiveBack(void* info) {
  auto* block = static_cast<Block*>(info);
  Kept().Give(*block);
  delete block;
}

}  // namespace

QImage MakeOffscreenImage(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t size = stride * static_cast<size_t>(height);
  if (size / stride != static_cast<size_t>(height) || stride > static_cast<size_t>(INT32_MAX)) return {};
  auto* block = new Block(Kept().Take(size));
  if (!block->memory) {
    delete block;
    return {};
  }
  return QImage(static_cast<uchar*>(block->memory), width, height, static_cast<qsizetype>(stride), QImage::Format_RGB32, &GiveBack,
                block);
}

}  // namespace framework

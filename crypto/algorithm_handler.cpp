#include "crypto/algorithm_handler.h"

#include "crypto/toolkit_memory.h"

namespace crypto {

void* AlgorithmHandler::operator new(std::size_t size) noexcept {
  return ToolkitMalloc(static_cast<uint32_t>(size));
}

// Handlers hold key schedules, digests and pending message bytes: wiped before they go.
void AlgorithmHandler::operator delete(void* block, std::size_t size) noexcept {
  ZeroAndFree(block, static_cast<uint32_t>(size));
}

}  // namespace crypto

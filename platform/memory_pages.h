#pragma once
// Asking the system for the pages of a fresh block of memory at once.
#include <cstddef>

namespace platform {

// Backs the whole pages inside [memory, memory + size) with memory now, in one call, instead of
// one fault per page at the first write. Only a hint: false where the system cannot (an older
// kernel) or the block is smaller than a page, and the pages then come at the first write.
bool PopulatePages(void* memory, size_t size);

}  // namespace platform

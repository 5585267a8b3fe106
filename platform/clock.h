#pragma once
// The millisecond clock of timeGetTime and GetTickCount: monotonic, wrapping at 2^32 ms as the
// design's 32-bit counters do; compare two readings by unsigned subtraction.
#include <cstdint>

namespace platform {

uint32_t TickCountMs();

}  // namespace platform

/*
 * Reads the steady clock in milliseconds and keeps the low 32 bits, so the value wraps.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

uint32_t TickCountMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace platform

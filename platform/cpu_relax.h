#pragma once
// A hint to the processor inside a busy-wait loop: it lets the other hardware thread of the core
// run and keeps the loop from flooding the memory system while the awaited line is written.

namespace platform {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace platform

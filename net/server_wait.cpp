/*
 * Holds the process-wide server wait in an atomic, so any thread reads or sets it without locking.
 */
#include "net/server_wait.h"

#include <atomic>

namespace net {

namespace {
std::atomic<uint32_t> g_serverWaitMs{kDefaultServerWaitMs};
}

uint32_t ServerWaitMs() { return g_serverWaitMs.load(std::memory_order_relaxed); }
void SetServerWaitMs(uint32_t ms) { g_serverWaitMs.store(ms, std::memory_order_relaxed); }

}  // namespace net

/*
 * Allows at most one live Ac3CoreLease through an atomic flag. TryAcquire sets the flag or returns
 * null, and the destructor clears it.
 */
#include "engine/ac3/ac3_core_lease.h"

#include <atomic>

namespace ac3 {

namespace {
std::atomic<bool> g_held{false};
}

std::unique_ptr<Ac3CoreLease> Ac3CoreLease::TryAcquire() {
  bool expected = false;
  if (!g_held.compare_exchange_strong(expected, true, std::memory_order_acquire)) return nullptr;
  return std::unique_ptr<Ac3CoreLease>(new Ac3CoreLease());
}

Ac3CoreLease::~Ac3CoreLease() { g_held.store(false, std::memory_order_release); }

}  // namespace ac3

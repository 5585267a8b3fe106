#pragma once
// Events with the Windows semantics: a manual-reset event stays set and releases every waiter
// until it is reset; an auto-reset event releases one waiter and resets itself. Named events are
// shared within the process: opening a name again gives the same event.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace platform {

enum class WaitResult { Signaled, Timeout };

// Wait without a time limit.
inline constexpr int64_t kInfinite = -1;

class Event {
 public:
  Event(bool manualReset, bool initialState);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits up to timeoutMs milliseconds (kInfinite: no limit; 0: only tests the state).
  WaitResult Wait(int64_t timeoutMs);
  bool IsManualReset() const { return m_manualReset; }

  // The process-wide event of that name, created with the given kind and state when it does
  // not exist yet (like CreateEvent with a name; an existing event keeps its kind and state).
  static std::shared_ptr<Event> OpenNamed(const std::string& name, bool manualReset, bool initialState);

 private:
  const bool m_manualReset;
  Mutex m_mutex;
  ConditionVariable m_changed;
  bool m_signaled GUARDED_BY(m_mutex);
};

}  // namespace platform

/*
 * Keeps at most one Missing Track question up at a time. Take sets the flag under the lock and
 * resets the free event; a thread that may wait polls that event in steps of kClosingCheckMs, so
 * it notices closing. End clears the flag, sets the event and reposts the messages
 * PostAfterQuestion kept while the question was up.
 */
#include "organizer/window/question_gate.h"

#include "platform/window_messages.h"

namespace organizer {
namespace {

// How often a waiting thread looks whether the organizer is closing.
constexpr int64_t kClosingCheckMs = 200;

}  // namespace

QuestionGate::Turn QuestionGate::Take(bool mayWait, const std::atomic<bool>& closing) {
  bool waited = false;
  for (;;) {
    {
      platform::ScopedLock lock(m_lock);
      if (!m_up) {
        m_up = true;
        m_free.Reset();
        // waited tells the caller that another question ended while it waited, so that one's
        // answers may carry over.
        return waited ? Turn::kTakenAfterAnother : Turn::kTaken;
      }
    }
    if (!mayWait || closing.load()) return Turn::kRefused;
    waited = true;
    m_free.Wait(kClosingCheckMs);
  }
}

void QuestionGate::End() {
  std::vector<platform::MSG> kept;
  {
    platform::ScopedLock lock(m_lock);
    m_up = false;
    kept.swap(m_kept);
    m_free.Set();
  }
  // Posting happens after the lock is released, in the order the messages were kept.
  for (const platform::MSG& message : kept) platform::PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

bool QuestionGate::PostAfterQuestion(platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  platform::ScopedLock lock(m_lock);
  if (!m_up) return false;
  platform::MSG kept;
  kept.hwnd = window;
  kept.message = message;
  kept.wParam = wParam;
  kept.lParam = lParam;
  m_kept.push_back(kept);
  return true;
}

}  // namespace organizer

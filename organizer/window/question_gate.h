#pragma once
// One Missing Track question at a time. Every fill's questions are shown on the user-interface
// thread, and a modal question runs a message loop there: without turns, a question that a
// worker's fill hands over, or one that a page's message handler puts, would open inside the
// loop of the question already up, over it, and that question's "Apply to all items" could not
// answer it. A question waits for its turn instead, and a page message that would put one
// while another is up is posted again when that one ends.
//
// Threads: any thread takes and ends turns and keeps messages; the thread that ends a turn
// posts the messages kept meanwhile.
#include <atomic>
#include <vector>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/window_types.h"

namespace organizer {

class QuestionGate {
 public:
  enum class Turn {
    kTaken,              // no other question was up
    kTakenAfterAnother,  // another question was up and has ended: its answers may apply here
    kRefused,            // another question is up and this thread may not wait for it
  };

  // Takes the turn. A thread that may wait waits while another question is up, for as long as
  // the user takes to answer it, or until closing is set (then refused). One that may not (the
  // user-interface thread, under whose stack the question up may be running) is refused.
  Turn Take(bool mayWait, const std::atomic<bool>& closing);
  // Ends a turn taken, and posts the messages kept while it lasted, in order.
  void End();
  // While a question is up: keeps the message, to be posted when that question ends (true).
  // False, and nothing kept, when none is up.
  bool PostAfterQuestion(platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  platform::CriticalSection m_lock;
  bool m_up GUARDED_BY(m_lock) = false;
  std::vector<platform::MSG> m_kept GUARDED_BY(m_lock);
  // Set while no question is up.
  platform::Event m_free{true, true};
};

// Ends the turn it holds when it goes.
class QuestionTurnEnd {
 public:
  explicit QuestionTurnEnd(QuestionGate& gate) : m_gate(gate) {}
  ~QuestionTurnEnd() { m_gate.End(); }
  QuestionTurnEnd(const QuestionTurnEnd&) = delete;
  QuestionTurnEnd& operator=(const QuestionTurnEnd&) = delete;

 private:
  QuestionGate& m_gate;
};

}  // namespace organizer

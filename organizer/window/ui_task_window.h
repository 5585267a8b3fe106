#pragma once
// A hidden window that runs tasks on the thread that made it (the user-interface thread) for
// worker threads: the organizer's walks and fills show their dialogs there and wait for the
// answer. A task handed over while the window is closing is not run.
//
// Threads: made and closed on its own thread; Run and Wake from any thread.
#include <functional>
#include <memory>
#include <vector>

#include "platform/critical_section.h"
#include "platform/window_types.h"

namespace organizer {

class CUiTaskWindow final : private platform::WindowProcedure {
 public:
  CUiTaskWindow();
  ~CUiTaskWindow();
  CUiTaskWindow(const CUiTaskWindow&) = delete;
  CUiTaskWindow& operator=(const CUiTaskWindow&) = delete;

  // Runs task on the window's thread and returns once it has run; on that thread, at once.
  // False when it did not run (the window is closing or could not be made).
  bool Run(const std::function<void()>& task);
  // Wakes the window's thread from a wait for messages.
  void Wake();
  // Its own thread: runs no more tasks and releases every waiting Run.
  void Close();

 private:
  struct Job;
  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  void RunQueued();

  platform::HWND m_window = nullptr;
  uint64_t m_thread = 0;
  platform::CriticalSection m_lock;
  std::vector<std::shared_ptr<Job>> m_queue GUARDED_BY(m_lock);
  bool m_closed GUARDED_BY(m_lock) = false;
};

}  // namespace organizer

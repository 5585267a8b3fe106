#pragma once
// Keeps a window object that was closed from inside one of its own handlers: the window is
// destroyed at once, the object lives on until the next window is closed through the keeper or
// the keeper goes, when no handler of it can still be running.
//
// Threads: the user-interface thread.
#include <memory>

namespace app {

template <typename Window>
class ClosedWindowKeeper {
 public:
  void Close(std::unique_ptr<Window> window) {
    if (window) window->DestroyWindow();
    m_closed = std::move(window);
  }

 private:
  std::unique_ptr<Window> m_closed;
};

}  // namespace app

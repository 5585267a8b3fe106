/*
 * Keeps one count of open guards and one queue of held messages, both shared by every guard. Each
 * guard raises the count for its lifetime, and Defer queues messages while the count is above
 * zero. The destructor that brings the count to zero reposts the queued messages in the order they
 * arrived.
 */
#include "app/dialogs/media_dialog_guard.h"

#include <vector>

#include "platform/window_messages.h"

namespace app {

namespace {

int g_openDialogs = 0;                      // user-interface thread only
std::vector<platform::MSG> g_waiting;       // user-interface thread only

}  // namespace

MediaDialogGuard::MediaDialogGuard() { ++g_openDialogs; }

MediaDialogGuard::~MediaDialogGuard() {
  // With nested guards, only the last one to close reposts; the inner ones just lower the count.
  if (--g_openDialogs > 0) return;
  std::vector<platform::MSG> waiting;
  // Swapping into a local empties the shared queue before any repost, so no queued message is
  // posted twice.
  waiting.swap(g_waiting);
  for (const platform::MSG& message : waiting) platform::PostMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

bool MediaDialogGuard::Active() { return g_openDialogs > 0; }

bool MediaDialogGuard::Defer(platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (g_openDialogs == 0) return false;
  platform::MSG kept;
  kept.hwnd = window, kept.message = message, kept.wParam = wParam, kept.lParam = lParam;
  g_waiting.push_back(kept);
  return true;
}

}  // namespace app

/*
 * Opens a target with the desktop's program and tells the user about failures. A failure known at
 * once is shown at once. A later failure is queued under g_lateLock, and WM_DESKTOP_OPEN_FAILED is
 * posted to the main window, which empties the queue through TellLateDesktopOpenFailures.
 */
#include "app/desktop_open.h"

#include <utility>
#include <vector>

#include "app/player_messages.h"
#include "framework/message_box.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
#include "platform/mutex.h"
#include "platform/shell_open.h"
#include "platform/window_messages.h"
#include "resources/resource.h"

namespace app {

namespace {

// Targets whose opener failed after the player had gone on, waiting to be told on the
// user-interface thread.
platform::Mutex g_lateLock;
std::vector<std::string> g_lateFailures GUARDED_BY(g_lateLock);

void TellFailure(const std::string& target) {
  framework::MessageBoxFormatted(IDS_SHELL_OPEN_FAILED, framework::MB_OK | framework::MB_ICONEXCLAMATION, target);
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
  framework::CWnd* main = framework::AfxGetMainWnd();
  const platform::HWND teller = main ? main->GetSafeHwnd() : nullptr;
  std::function<void()> lateFailure;
  // With no main window there is nowhere to post, so a late failure goes untold.
  if (teller)
    lateFailure = [teller, target] {
      {
        platform::MutexLock hold(g_lateLock);
        g_lateFailures.push_back(target);
      }
      platform::PostMessage(teller, WM_DESKTOP_OPEN_FAILED, 0, 0);
    };
  if (platform::ShellOpen(target, std::move(lateFailure))) return true;
  TellFailure(target);
  return false;
}

void TellLateDesktopOpenFailures() {
  std::vector<std::string> failed;
  {
    platform::MutexLock hold(g_lateLock);
    // The queue is swapped out under the lock and the boxes are shown after the lock is released,
    // so a late opener can still queue while a box is open.
    failed.swap(g_lateFailures);
  }
  for (const std::string& target : failed) TellFailure(target);
}

}  // namespace app

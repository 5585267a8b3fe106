#pragma once
// While a modal dialog that reads the current media object is open (Select An Audio Image,
// Song Properties over a media object), the messages that could close that object underneath
// it wait: the end of a track is kept and posted again, in order, when the last such dialog
// ends, and the main frame holds files handed over from another start while Active says so.
// User-interface thread only.
#include "platform/window_types.h"

namespace app {

class MediaDialogGuard {
 public:
  MediaDialogGuard();
  ~MediaDialogGuard();
  MediaDialogGuard(const MediaDialogGuard&) = delete;
  MediaDialogGuard& operator=(const MediaDialogGuard&) = delete;

  // Whether a guarded dialog is open now.
  static bool Active();
  // True, with the message kept for later, while a guarded dialog is open.
  static bool Defer(platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
};

}  // namespace app

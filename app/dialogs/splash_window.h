#pragma once
// The splash window: bitmap 623 over the main frame at start, until the first key or mouse
// press or 1500 ms later, whichever comes first. One at most, reached through a program-wide
// pointer; it deletes itself once its window is gone. User-interface thread only.
#include <memory>

#include "framework/gdi_objects.h"
#include "framework/wnd.h"

namespace app {

class CSplashWindow : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override;

  // Start-up passes the framework's show-splash flag ("-nologo" clears it).
  static void EnableSplash(bool enable);
  // Shows the splash over parent, unless it is disabled, one is shown already or bitmap 623
  // cannot be loaded.
  static void ShowSplash(framework::CWnd* parent);
  // While a splash is shown, a key or mouse-button press hides it; one on the splash or the
  // main window is swallowed (true), one on another window (a question) goes on to it.
  static bool HideOnInput(const platform::MSG* message);
  // The splash shown now, or null.
  static CSplashWindow* Current();
  // Centres the splash on the frame as it stands now and brings it above it: the frame calls
  // this whenever it comes to the front.
  static void KeepAbove();

 private:
  CSplashWindow() = default;
  ~CSplashWindow() override;
  bool CreateOver(framework::CWnd* parent);
  void HideSplashScreen();
  // Centres the window on over (its own place when over has no window); the place taken.
  framework::CRect CentreOn(framework::CWnd* over);
  platform::LRESULT OnCreate(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnPaint(platform::WPARAM, platform::LPARAM);
  platform::LRESULT OnTimer(platform::WPARAM, platform::LPARAM);
  void PostNcDestroy() override { delete this; }

  framework::CBitmap m_bitmap;
  framework::CWnd* m_centreOn = nullptr;
};

}  // namespace app

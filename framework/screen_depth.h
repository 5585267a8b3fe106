#pragma once
// The screen as a program without a window of its own sees it. The colour planes and bits per
// pixel of the screen, as a screen device context reports them:
// the depth set in platform/ for tests and headless runs when there is one, else the primary
// screen's, else 24 bits in one plane when no screen is open.
#include "framework/gdi_types.h"
#include "platform/display_depth.h"

namespace framework {

platform::DisplayDepth ScreenDepth();

// The primary screen's rectangle; 640 by 480 when no screen is open.
CRect ScreenRect();

// The design's screen resolution, below which no screen is taken to be.
inline constexpr int kDesignPixelsPerInch = 96;
// The primary screen's logical resolution in pixels per inch (the desktop's text scale), never
// below kDesignPixelsPerInch; that when no screen is open. Point sizes become pixels by it.
int ScreenPixelsPerInch();

// Makes the GUI application for its lifetime when the process has none yet and a display (or
// Qt's platform choice) is named, so that a library loaded into a program without windows can
// show dialogs; the application it made ends with it, releasing what the display held.
class GuiApplicationScope {
 public:
  GuiApplicationScope();
  ~GuiApplicationScope();
  GuiApplicationScope(const GuiApplicationScope&) = delete;
  GuiApplicationScope& operator=(const GuiApplicationScope&) = delete;
  // False when there is no GUI application and none could be made.
  bool Ready() const { return m_ready; }

 private:
  bool m_ready = false;
  void* m_made = nullptr;  // the application this scope made
};

}  // namespace framework

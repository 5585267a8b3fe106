#include "framework/window_placement_text.h"

#include <cstdio>

#include "framework/screen_placement.h"
#include "framework/win_app.h"
#include "framework/wnd.h"

namespace framework {
namespace {

constexpr const char* kPlacementFormat = "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d";

bool ReadPlacement(const CWnd& window, WINDOWPLACEMENT& placement) {
  if (!window.GetWindowPlacement(placement)) return false;
  placement.flags = window.IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
  // A normal rectangle never set: the window's own rectangle stands for it.
  if (placement.rcNormalPosition.left == -1 && placement.rcNormalPosition.top == -1) {
    window.GetWindowRect(placement.rcNormalPosition);
  }
  return true;
}

std::string Format(const WINDOWPLACEMENT& p) {
  char text[160];
  std::snprintf(text, sizeof text, kPlacementFormat, p.flags, p.showCmd, p.ptMinPosition.x, p.ptMinPosition.y,
                p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left, p.rcNormalPosition.top,
                p.rcNormalPosition.right, p.rcNormalPosition.bottom);
  return text;
}

}  // namespace

std::string FormatWindowPlacement(const CWnd& window) {
  WINDOWPLACEMENT placement;
  return ReadPlacement(window, placement) ? Format(placement) : std::string();
}

int SaveWindowPlacement(CWnd* window, const std::string& valueName) {
  CWinApp* app = AfxGetApp();
  WINDOWPLACEMENT placement;
  if (window == nullptr || app == nullptr || !ReadPlacement(*window, placement)) return 0;
  app->WriteProfileString(kPlacementSection, valueName, Format(placement));
  return 1;
}

int RestoreWindowPlacement(CWnd* window, const std::string& valueName) {
  CWinApp* app = AfxGetApp();
  if (window == nullptr || app == nullptr) return 0;
  const std::string text = app->GetProfileString(kPlacementSection, valueName);
  if (text.empty()) return 0;
  WINDOWPLACEMENT p;
  const int read = std::sscanf(text.c_str(), kPlacementFormat, &p.flags, &p.showCmd, &p.ptMinPosition.x,
                               &p.ptMinPosition.y, &p.ptMaxPosition.x, &p.ptMaxPosition.y, &p.rcNormalPosition.left,
                               &p.rcNormalPosition.top, &p.rcNormalPosition.right, &p.rcNormalPosition.bottom);
  if (read != 10) return 0;
  // A place on a screen that is not there any more would hide the window for good; a window the
  // user resizes also fits a smaller screen than the one it was left on.
  const bool resizable = (window->GetStyle() & WS_THICKFRAME) != 0;
  p.rcNormalPosition = PlaceOnScreen(p.rcNormalPosition, resizable ? SizeOnScreen::kShrinkToFit : SizeOnScreen::kKeep);
  return window->SetWindowPlacement(p) ? 1 : 0;
}

}  // namespace framework

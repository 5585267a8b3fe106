/*
 * Keeps windows reachable by testing a rectangle against the screens' usable areas. The
 * screen-level functions gather each screen's available geometry, primary first, and pass it to
 * PlaceOnAreas and AreaOverlappedMost. Those two work on any array, so they run without a GUI.
 * Overlap is measured as long long area, so large rectangles do not overflow.
 */
#include "framework/screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "framework/screen_depth.h"

namespace framework {

namespace {

long long OverlapArea(const CRect& a, const CRect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Two negative sides would multiply to a positive area, so the check gives 0 for rectangles that
  // are apart or only touch.
  return width > 0 && height > 0 ? width * height : 0;
}

bool Inside(const CRect& window, const CRect& area) {
  return window.left >= area.left && window.top >= area.top && window.right <= area.right && window.bottom <= area.bottom;
}

// The start that keeps length inside [low, high), or low when it does not fit.
int Clamped(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

const CRect& AreaOverlappedMost(const CRect& window, const CRect* areas, int count) {
  int best = 0;
  long long bestOverlap = -1;
  for (int i = 0; i < count; ++i) {
    const long long overlap = OverlapArea(window, areas[i]);
    // The strict > keeps the earliest of equal overlaps, so the primary screen wins a tie.
    if (overlap > bestOverlap) best = i, bestOverlap = overlap;
  }
  // Requires count > 0; PlaceOnAreas returns early before calling with none.
  return areas[bestOverlap > 0 ? best : 0];
}

CRect PlaceOnAreas(const CRect& window, const CRect* areas, int count, SizeOnScreen size) {
  if (count <= 0) return window;
  for (int i = 0; i < count; ++i) {
    // A window wholly inside any one area is left alone, even when that is not the area it
    // overlaps most.
    if (Inside(window, areas[i])) return window;
  }
  const CRect& area = AreaOverlappedMost(window, areas, count);
  int width = window.Width(), height = window.Height();
  // Only kShrinkToFit reduces the size: a 1000x800 window bound for an 800x600 area becomes
  // 800x600, while with kKeep Clamped pins its top-left corner to the area's corner.
  if (size == SizeOnScreen::kShrinkToFit) width = std::min(width, area.Width()), height = std::min(height, area.Height());
  // For example, with area left 0, right 1920 and window left 1800, width 400: min(1800, 1520) =
  // 1520 and max(0, 1520) = 1520, so the right edge meets the screen's.
  const int left = Clamped(window.left, width, area.left, area.right);
  const int top = Clamped(window.top, height, area.top, area.bottom);
  return CRect{left, top, left + width, top + height};
}

namespace {

// The screens' usable areas, the primary screen's first; none without a GUI.
std::vector<CRect> ScreenAreas() {
  std::vector<CRect> areas;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect usable = screen->availableGeometry();
    const CRect area{usable.left(), usable.top(), usable.left() + usable.width(), usable.top() + usable.height()};
    // Putting the primary first makes it index 0, the fallback of AreaOverlappedMost.
    if (screen == primary) areas.insert(areas.begin(), area);
    else areas.push_back(area);
  }
  return areas;
}

}  // namespace

CRect PlaceOnScreen(const CRect& window, SizeOnScreen size) {
  const std::vector<CRect> areas = ScreenAreas();
  return PlaceOnAreas(window, areas.data(), static_cast<int>(areas.size()), size);
}

bool MostlyOffScreens(const CRect& window) {
  const std::vector<CRect> areas = ScreenAreas();
  if (areas.empty()) return false;
  long long shown = 0;
  for (const CRect& area : areas) shown += OverlapArea(window, area);
  // Compares twice the shown area with the whole area to avoid division: a 100x100 window showing
  // 4999 pixels gives 9998 < 10000, so it counts as mostly off.
  return shown * 2 < static_cast<long long>(window.Width()) * window.Height();
}

CRect ScreenAreaOf(const CRect& window) {
  const std::vector<CRect> areas = ScreenAreas();
  return areas.empty() ? ScreenRect() : AreaOverlappedMost(window, areas.data(), static_cast<int>(areas.size()));
}

}  // namespace framework

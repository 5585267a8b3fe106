#pragma once
// Where a top-level window may stand: a place kept from another session may lie on a screen
// that is gone (a second screen, a larger one), where the user could never reach the window.
#include "framework/gdi_types.h"

namespace framework {

// Whether a window larger than the screen it is moved onto may become smaller: a window the
// user can resize could not otherwise be made to fit where its edges are out of reach.
enum class SizeOnScreen { kKeep, kShrinkToFit };

// The window's rectangle as it is when it lies wholly on one of the screens' usable areas;
// otherwise moved onto the screen it overlaps most (the primary screen when it overlaps none),
// keeping its size, or shrunk to that screen's area first where the rule allows; its top-left
// corner is kept inside when it is still larger than that screen.
// Without screens (no GUI) the rectangle is returned unchanged.
CRect PlaceOnScreen(const CRect& window, SizeOnScreen size = SizeOnScreen::kKeep);

// The same rule over given screen areas (the first stands for the primary screen).
CRect PlaceOnAreas(const CRect& window, const CRect* areas, int count, SizeOnScreen size = SizeOnScreen::kKeep);

// True when less than half of the window lies on the screens' usable areas: a window the user
// put partly past an edge keeps its place, one whose screen went does not. False without a GUI.
bool MostlyOffScreens(const CRect& window);

// The usable area of the screen the window overlaps most (the primary screen when it overlaps
// none): where a window placed beside it belongs. Without screens (no GUI), ScreenRect().
CRect ScreenAreaOf(const CRect& window);
// The same over given screen areas (the first stands for the primary screen); count > 0.
const CRect& AreaOverlappedMost(const CRect& window, const CRect* areas, int count);

}  // namespace framework

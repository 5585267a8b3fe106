#pragma once
// Where a top-level window may stand: a place kept from another session may lie on a screen
// that is gone (a second screen, a larger one), where the user could never reach the window.
#include "framework/gdi_types.h"

namespace framework {

// The window's rectangle as it is when it lies wholly on one of the screens' usable areas;
// otherwise moved, keeping its size, onto the screen it overlaps most (the primary screen when
// it overlaps none), its top-left corner kept inside when it is larger than that screen.
// Without screens (no GUI) the rectangle is returned unchanged.
CRect PlaceOnScreen(const CRect& window);

// The same rule over given screen areas (the first stands for the primary screen).
CRect PlaceOnAreas(const CRect& window, const CRect* areas, int count);

}  // namespace framework

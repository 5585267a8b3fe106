#pragma once
// Mouse cursors: the standard arrow and wait cursors and CURSOR resources by id. SetCursor
// shows a cursor over every window of the program until another one is set; null goes back to
// each window's own (the arrow). Call from the user-interface thread.
#include <cstdint>

#include "framework/gdi_types.h"

namespace framework {

struct CursorObject;
using HCURSOR = const CursorObject*;

inline constexpr uintptr_t IDC_ARROW = 32512;
inline constexpr uintptr_t IDC_IBEAM = 32513;
inline constexpr uintptr_t IDC_WAIT = 32514;
inline constexpr uintptr_t IDC_CROSS = 32515;
inline constexpr uintptr_t IDC_NO = 32648;
inline constexpr uintptr_t IDC_HAND = 32649;

// A standard cursor (IDC_*); null for an id that names none. Shared, never destroyed.
HCURSOR LoadStandardCursor(uintptr_t id);
// The CURSOR resource of that id from the program's resources; null when absent or malformed.
// Shared and kept for the program's life, as resources are.
HCURSOR LoadCursor(uint32_t resourceId);
// Shows cursor; the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The mouse's position on the screen; SetCursorPos moves it there.
bool GetCursorPos(CPoint* point);
bool SetCursorPos(int x, int y);

// What a cursor is made of, for tests and the window code.
struct CursorShape {
  bool standard = false;
  uintptr_t standardId = 0;
  int width = 0, height = 0;
  int hotSpotX = 0, hotSpotY = 0;
};
CursorShape ShapeOf(HCURSOR cursor);

}  // namespace framework

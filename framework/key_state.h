#pragma once
// Whether a modifier key is held down, for commands that behave differently with it.
namespace framework {

// At this moment (GetAsyncKeyState).
bool IsControlKeyDown();
// When the key or button being handled was pressed (GetKeyState): a Ctrl let go since, while the
// program was busy, still counts for that input.
bool WasControlKeyDownForInput();

}  // namespace framework

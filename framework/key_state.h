#pragma once
// Whether a modifier key is held down at this moment (GetAsyncKeyState), for commands that
// behave differently with it.
namespace framework {

bool IsControlKeyDown();

}  // namespace framework

#pragma once
// What dialog_window shows, shared with the tests that drive it.
#include "framework/gdi_types.h"

namespace dialogscreen {

// The owner's frame, off the screen's centre so that a dialog centred over the screen is not
// centred over it, and its colour, which no dialog has.
inline constexpr framework::CRect kOwner{60, 50, 560, 450};
// A second frame of the program, beside the owner's and not over the screen's centre.
inline constexpr framework::CRect kSecond{470, 300, 770, 560};
inline constexpr framework::COLORREF kOwnerColour = framework::RGB(200, 30, 160);

}  // namespace dialogscreen

#pragma once
// Where state_icons_window draws the track-state icons, for the test that reads its screen.
namespace stateicons {
inline constexpr int kIconsLeft = 4;
inline constexpr int kIconsTop = 6;
inline constexpr int kIconPitch = 20;
}  // namespace stateicons

#pragma once
// Tells other programs that the disc view takes the recorders (kDriveOverrideOpen) or lets them
// go (kDriveOverrideClose): the registered message "WM_DCD_OVERRIDE_OPTION" goes to every
// top-level window once per CD-ROM drive, wParam kDriveOverrideBase plus the drive's letter.
// The messages are posted: a program that does not answer never holds up the device list
// (the disc view's thread) or the page's destruction.
#include <functional>
#include <vector>

#include "platform/window_types.h"

namespace cdrecord {

inline constexpr char kDriveOverrideMessageName[] = "WM_DCD_OVERRIDE_OPTION";
inline constexpr platform::WPARAM kDriveOverrideBase = 0x200000;
inline constexpr platform::LPARAM kDriveOverrideOpen = 2;
inline constexpr platform::LPARAM kDriveOverrideClose = 3;

void BroadcastDriveOverride(platform::LPARAM state);

// Where the CD-ROM drives' letters come from (null: the system's); for tests.
void SetCdRomLetterSource(std::function<std::vector<char>()> source);

}  // namespace cdrecord

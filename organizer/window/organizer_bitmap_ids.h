#pragma once
// The bitmaps the organizer's windows load besides the track-state icons: the build fails when
// the program's resources lack one of them.
#include <cstdint>

#include "resources/organizer_scan_ids.h"

namespace organizer {

inline constexpr uint32_t kOrganizerBitmapIds[] = {IDB_SCAN_FOLDER_IMAGES};

}  // namespace organizer

#pragma once
// The profile values of CD recording, all in the player's "Settings" section; the ones the
// player's settings read too ("CDR_SIM_WRITE_SETTING", "CD image path") are named there.
#include "foundation/player_settings.h"

namespace cdrecord {

inline constexpr const char* kMaxSpeedTestedEntry = "CDR_MAX_SPEED_TESTED";
inline constexpr const char* kDefaultDeviceEntry = "CDR_DEFAULT_DEVICE_NAME";
inline constexpr const char* kShowWarningEntry = "CDR_SHOW_WARNING";
inline constexpr const char* kShowAutoInsertWarningEntry = "CDR_SHOW_AUTOINSERT_WARNING";

// Whether the setting "CDR_SIM_WRITE_SETTING" asks for simulated writing.
bool SimulatedWriteSetting();

}  // namespace cdrecord

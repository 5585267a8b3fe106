#pragma once
// The profile values of CD recording, all in the player's "Settings" section.

namespace cdrecord {

inline constexpr const char* kRecorderSection = "Settings";
inline constexpr const char* kMaxSpeedTestedEntry = "CDR_MAX_SPEED_TESTED";
inline constexpr const char* kSimWriteEntry = "CDR_SIM_WRITE_SETTING";
inline constexpr const char* kDefaultDeviceEntry = "CDR_DEFAULT_DEVICE_NAME";
inline constexpr const char* kImagePathEntry = "CD image path";
inline constexpr const char* kShowWarningEntry = "CDR_SHOW_WARNING";
inline constexpr const char* kShowAutoInsertWarningEntry = "CDR_SHOW_AUTOINSERT_WARNING";

// Whether the setting "CDR_SIM_WRITE_SETTING" asks for simulated writing.
bool SimulatedWriteSetting();

}  // namespace cdrecord

#pragma once
// The framework's own command and string ids: the commands the application object answers (or
// a program maps to its own handlers) and the strings the framework loads itself. Resource
// scripts use the same names; the resource compiler knows them from here.
#include <cstdint>

namespace framework {

inline constexpr uint32_t ID_FILE_NEW = 57600;
inline constexpr uint32_t ID_FILE_OPEN = 57601;
inline constexpr uint32_t ID_FILE_MRU_FILE1 = 57616;
inline constexpr uint32_t ID_FILE_MRU_FILE16 = 57631;
inline constexpr uint32_t ID_APP_ABOUT = 57664;
inline constexpr uint32_t ID_APP_EXIT = 57665;
inline constexpr uint32_t ID_HELP_FINDER = 57667;
inline constexpr uint32_t ID_HELP = 57670;

// The application's title (the name of its profile key and every message box's caption), and
// the status bar's idle text.
inline constexpr uint32_t AFX_IDS_APP_TITLE = 57344;
inline constexpr uint32_t AFX_IDS_IDLEMESSAGE = 57345;
// The settings could not be saved: %1 the file, %2 the system's reason.
inline constexpr uint32_t AFX_IDP_SETTINGS_NOT_SAVED = 61700;
// A file dialog's chosen file lies in a folder that does not exist: %1 the folder.
inline constexpr uint32_t AFX_IDP_FOLDER_NOT_FOUND = 61701;
// The settings could not be saved as the program ends, so the changes are lost: %1 the file, %2
// the system's reason.
inline constexpr uint32_t AFX_IDP_SETTINGS_LOST = 61702;

}  // namespace framework

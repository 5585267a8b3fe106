#pragma once
// The change messages the catalogue sends its pages. Posted messages carry in lParam the serial
// number of the pool record or track list they are about (FindPoolTrackBySerial,
// FindTrackListBySerial: null once it is gone); WM_ORGANIZER_TRACK_REMOVED is sent, with the
// record itself (a PoolRecord*, valid while the send lasts).
#include "platform/window_types.h"

namespace organizer {

inline constexpr platform::UINT WM_ORGANIZER_TRACK_ADDED = platform::WM_APP + 0x16;
inline constexpr platform::UINT WM_ORGANIZER_LIST_ADDED = platform::WM_APP + 0x17;
inline constexpr platform::UINT WM_ORGANIZER_TRACK_UPDATED = platform::WM_APP + 0x18;
inline constexpr platform::UINT WM_ORGANIZER_LIST_CHANGED = platform::WM_APP + 0x19;
inline constexpr platform::UINT WM_ORGANIZER_SHOW_LIST = platform::WM_APP + 0x1A;
inline constexpr platform::UINT WM_ORGANIZER_SHOW_POOL = platform::WM_APP + 0x1B;
inline constexpr platform::UINT WM_ORGANIZER_TRACK_REMOVED = platform::WM_APP + 0x1E;
inline constexpr platform::UINT WM_ORGANIZER_LIST_REMOVED = platform::WM_APP + 0x1F;

// WM_ORGANIZER_LIST_CHANGED's wParam is the page that made the change (its views are right
// already); this one names none: the list's file was written outside (an import, the player's
// Save As), and every page shows it again.
inline constexpr platform::WPARAM kListChangedOutside = 3;

// Requests to play that the organizer sends the player's main window: lParam a track's entry
// (a songlist_entry); wParam 0 and lParam a track-list file name, or wParam 1 and lParam a
// song list. Each stays valid while the send lasts.
inline constexpr platform::UINT WM_PLAY_TRACK_RECORD = platform::WM_APP + 0x0F;
inline constexpr platform::UINT WM_PLAY_TRACK_LIST = platform::WM_APP + 0x10;

}  // namespace organizer

#pragma once
// Messages the organizer's pages post to themselves from their worker threads.
#include "platform/window_types.h"

namespace organizer {

// A load of the page's list view has ended without being stopped (wParam the load's
// generation, lParam 0).
inline constexpr platform::UINT WM_ORGANIZER_LOAD_DONE = platform::WM_APP + 0x24;
// Rows of a load wait in the view's queue (TrackViewRows::TakeQueued).
inline constexpr platform::UINT WM_ORGANIZER_ROWS_READY = platform::WM_APP + 0x21;

// The tree thread has filled the Track Lists page's tree (posted to the page).
inline constexpr platform::UINT WM_ORGANIZER_TREE_FILLED = platform::WM_APP + 0x23;

// To the player's main window: show Song Properties of a track (lParam a songlist_entry, valid
// while the send lasts; wParam the page that asks, which the sheet belongs to, or 0).
inline constexpr platform::UINT WM_SHOW_TRACK_PROPERTIES = platform::WM_APP + 0x22;

}  // namespace organizer

#pragma once
// What the organizer's track list and track tree controls send their page (SendMessage).
#include "platform/window_types.h"

namespace organizer {

// wParam 0; lParam the dropped file's path (const char*, valid while the send lasts).
inline constexpr platform::UINT WM_ORGANIZER_DROP_TRACK = platform::WM_APP + 0x14;
inline constexpr platform::UINT WM_ORGANIZER_DROP_LIST = platform::WM_APP + 0x15;
// wParam the row; lParam that row's record (PoolRecord*, 0 when there is none). Row -1 (lParam
// 0): the current row was deleted and no row is current now.
inline constexpr platform::UINT WM_ORGANIZER_ITEM_CHANGED = platform::WM_APP + 0x1C;
inline constexpr platform::UINT WM_ORGANIZER_ITEM_DBLCLK = platform::WM_APP + 0x1D;

}  // namespace organizer

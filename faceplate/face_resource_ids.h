#pragma once
// Every bitmap, cursor and icon the player's face loads from the program's own resources. The
// build checks the compiled resources against this list (resources/check_face_resources.cpp),
// so a bitmap the code loads can never be missing from the program.
#include <cstdint>

#include "resources/face_bitmap_ids.h"

namespace app {

inline constexpr uint32_t kFaceBitmapIds[] = {
    IDB_FACE_TOP, IDB_FACE_STRIP, IDB_FACE_TRANSPORT, IDB_FACE_PANEL,
    IDB_SEEK_TRACK, IDB_SEEK_TRACK_MASK, IDB_SEEK_THUMB, IDB_SEEK_THUMB_MASK,
    IDB_VOLUME_TRACK, IDB_VOLUME_TRACK_MASK, IDB_VOLUME_THUMB, IDB_VOLUME_THUMB_MASK,
    IDB_SCROLL_TRACK, IDB_SCROLL_TRACK_MASK, IDB_SCROLL_THUMB, IDB_SCROLL_THUMB_MASK,
    IDB_PREVIOUS, IDB_PREVIOUS_PRESSED, IDB_STOP, IDB_STOP_PRESSED, IDB_PAUSE, IDB_PAUSE_PRESSED,
    IDB_PLAY, IDB_PLAY_PRESSED, IDB_NEXT, IDB_NEXT_PRESSED,
    IDB_LINK, IDB_LINK_PRESSED, IDB_LINK_DISABLED, IDB_MAKE_CD, IDB_MAKE_CD_PRESSED,
    IDB_TAB, IDB_TAB_PRESSED, IDB_TAB_DISABLED, IDB_TAB_HIGHLIGHT, IDB_TAB_MASK, IDB_TAB_HIGHLIGHT_MASK,
    IDB_BADGE_VERIFIED, IDB_BADGE_UNVERIFIED, IDB_METER, IDB_METER_LIT,
    IDB_STATUS_IDLE, IDB_STATUS_BLINK, IDB_STATUS_IDLE_MASK, IDB_STATUS_BLINK_MASK,
    IDB_NO_ART, IDB_NO_PROMO, IDB_MISSING_TRACK, IDB_MISSING_TRACK_MASK, IDB_TRACK_ICON,
    IDB_SPLASH,
    IDB_LOGO_AAC, IDB_LOGO_MASK, IDB_LOGO_MP3, IDB_LOGO_OTHER, IDB_MARK_INVALID, IDB_MARK_INVALID_MASK,
};

inline constexpr uint32_t kFaceCursorIds[] = {IDC_LINK_HAND};

// The program's icon (the main frame's window class and the document template).
inline constexpr uint32_t kProgramIconId = 128;

}  // namespace app

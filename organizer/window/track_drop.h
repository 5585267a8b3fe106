#pragma once
// Files dropped from the shell onto the organizer's track list or track tree: each track file
// (".QV1", ".VQT", ".MP3", ".WAV" in any letter case) goes to the control's parent as
// WM_ORGANIZER_DROP_TRACK; track-list files (".QSL", ".M3U") as WM_ORGANIZER_DROP_LIST where
// lists are taken; a name without "." is skipped; any other name is refused with a message.
#include "framework/wnd.h"

namespace organizer {

// The message that refuses a dropped file: the path followed by this.
inline constexpr char kNotCompatibleSuffix[] = " is not compatible w/ the Tavoro Player";

// Hands the drop's files to control's parent and finishes the drop.
void DispatchDroppedFiles(framework::CWnd& control, framework::HDROP drop, bool takesLists);

}  // namespace organizer

#pragma once
// The organizer's one image list of track-state icons, lent to every list view and tree of its
// pages: image i is the icon of track state i (organizer/track_state.h).
#include "framework/gdi_objects.h"
#include "framework/image_list.h"

namespace organizer {

inline constexpr int kTrackIconSide = 16;

// Creates the list (16 x 16 with masks, room for every state) and adds each state's image with
// its mask, both looked up in the faceplate first, then in the program's resources. A state
// whose bitmaps cannot be loaded gets a blank image, so that every later index still names its
// state; false when that happened or the list could not be made.
bool BuildTrackImageList(framework::CImageList& list, framework::CPalette* palette);

}  // namespace organizer

#include "organizer/window/track_image_list.h"

#include <memory>

#include "faceplate/gdi_helpers.h"
#include "organizer/track_state.h"

namespace organizer {

bool BuildTrackImageList(framework::CImageList& list, framework::CPalette* palette) {
  list.DeleteImageList();
  if (!list.Create(kTrackIconSide, kTrackIconSide, framework::ILC_MASK, kTrackStateCount, 0)) return false;
  bool complete = true;
  for (const TrackStateIconPair& pair : kTrackStateIcons) {
    std::unique_ptr<framework::CBitmap> image = app::LoadFaceplateBitmap(pair.image, palette);
    std::unique_ptr<framework::CBitmap> mask = app::LoadFaceplateBitmap(pair.mask, palette);
    if (image && mask && list.Add(image.get(), mask.get()) >= 0) continue;
    complete = false;
    // A blank image keeps the indexes of the states after this one: a black bitmap whose black
    // is the transparent colour shows nothing.
    framework::CBitmap blank;
    blank.CreateBitmap(kTrackIconSide, kTrackIconSide);
    list.Add(&blank, framework::RGB(0, 0, 0));
  }
  return complete;
}

}  // namespace organizer

/*
 * Returns the program's hand cursor resource, or the standard hand when loading it returns null.
 */
#include "faceplate/link_hand_cursor.h"

#include "resources/face_bitmap_ids.h"

namespace app {

framework::HCURSOR LinkHandCursor() {
  framework::HCURSOR hand = framework::LoadCursor(IDC_LINK_HAND);
  return hand ? hand : framework::LoadStandardCursor(framework::IDC_HAND);
}

}  // namespace app

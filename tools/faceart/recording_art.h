#pragma once
// The pictures of the CD recording dialogs: the two frames of the spinning disc that the
// "Please Wait ..." dialog shows while a table of contents is written, the mask they share, and
// the picture of the demo mode's download dialog. They are dialog pictures, not face bitmaps:
// they get a palette of their own, so that adding them changes no face bitmap.
#include <vector>

#include "tools/faceart/face_art.h"

namespace faceart {

std::vector<FaceImage> DrawRecordingArt();

}  // namespace faceart

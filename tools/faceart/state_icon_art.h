#pragma once
// The track-state icons of the organizer's image list, 16 x 16 each with its mask: pages with a
// folded corner carrying the kind's glyph, a stream's arcs and a recorder's disc.
#include <vector>

#include "tools/faceart/face_art.h"

namespace faceart {

std::vector<FaceImage> DrawStateIcons();

}  // namespace faceart

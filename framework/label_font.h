#pragma once
// The font of the shared labels: "MS Sans Serif", cell height 8, in the caller's weight and
// style.
#include "framework/gdi_objects.h"

namespace framework {

void CreateLabelFont(CFont& font, int weight, bool italic, bool underline);

}  // namespace framework

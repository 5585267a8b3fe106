#pragma once
// A device bitmap written as a binary PPM, for checks of decoded images against other decoders.
#include <string>

#include "framework/gdi_objects.h"

namespace tools {

// False when the bitmap's bits cannot be read or the file cannot be written.
bool WriteBitmapPpm(const std::string& path, const framework::CBitmap& bitmap);

}  // namespace tools

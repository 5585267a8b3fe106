#pragma once
// Paths shortened to fit a width, as the organizer's and the recorder's windows show them: the
// file name is kept and characters in the middle of the path give way to "...".
#include <string>

#include "framework/gdi_types.h"

namespace framework {

class CDC;

// Shortens text in place so that it fits rect's width in the default GUI font: first the
// folders before the file name lose characters from their end ("/music/Ro.../track.qv1");
// when even "..." and the file name are too wide, the name loses characters from its start.
void CompactPathToRect(const CRect& rect, CDC* dc, std::string& text);

}  // namespace framework

#pragma once
// Paths shortened to fit, as the organizer's and the recorder's windows and the path statics
// show them: the file name is kept and characters in the middle of the path give way to "...".
#include <functional>
#include <string>

#include "framework/gdi_types.h"

namespace framework {

class CDC;

// text shortened until fits takes it (text as it stands when it fits already): first the
// folders before the file name lose characters from their end ("/music/Ro.../track.qv1"); when
// even "..." and the file name do not fit, the name loses characters from its start. fits is
// asked a few times only (the shortening is searched by halves), so it may lay the text out.
std::string CompactPath(const std::string& text, const std::function<bool(const std::string&)>& fits);

// Shortens text in place so that it fits rect's width in the default GUI font.
void CompactPathToRect(const CRect& rect, CDC* dc, std::string& text);

}  // namespace framework

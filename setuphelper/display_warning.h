#pragma once
// The warning setup gives about a display of few colours.
#include <optional>
#include <string>

#include "platform/display_depth.h"

namespace setuphelper {

// The warning's text when planes and bits per pixel are both below 16, naming the depth (the
// bits per pixel with one plane, else the planes); nothing for a display of 16 bits or more.
std::optional<std::string> DisplayDepthWarning(const platform::DisplayDepth& depth);

}  // namespace setuphelper

/*
 * Builds the warning that setup shows when the display has fewer than 16 bits of colour.
 */
#include "setuphelper/display_warning.h"

#include <cstdio>

namespace setuphelper {

std::optional<std::string> DisplayDepthWarning(const platform::DisplayDepth& depth) {
  if (depth.planes >= 16 || depth.bitsPerPixel >= 16) return std::nullopt;
  // Example: one plane at 8 bits gives "8 bit color", and 4 planes at 1 bit gives 4.
  const int colours = depth.planes == 1 ? depth.bitsPerPixel : depth.planes;
  char text[256];
  std::snprintf(text, sizeof text, "%s%d%s", "Note: Your display is currently set to ", colours,
                " bit color. For best results, change your display settings to 16 bit color or higher");
  return std::string(text);
}

}  // namespace setuphelper

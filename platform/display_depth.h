#pragma once
// The colour depth of the display as a program's screen device context reports it. The
// framework reads the real screen; a test or a headless run may set the depth it reports,
// in the process or with TAVORO_DISPLAY_DEPTH ("BITS" or "PLANES:BITS").
#include <optional>

namespace platform {

struct DisplayDepth {
  int planes = 1;
  int bitsPerPixel = 24;
  bool operator==(const DisplayDepth&) const = default;
};

// The depth set for the process, else the one the environment names, else nothing.
std::optional<DisplayDepth> DisplayDepthOverride();
// Sets (or, with nothing, clears) the depth this process reports.
void SetDisplayDepthOverride(std::optional<DisplayDepth> depth);

// Reads "BITS" or "PLANES:BITS"; nothing when the text is neither or a number is out of 1..64.
std::optional<DisplayDepth> ParseDisplayDepth(const char* text);

}  // namespace platform

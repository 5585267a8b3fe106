#pragma once
// Finding a program's window on a test display as a person sees it: shown, by its title.
#include <string>
#include <vector>

#include "support/child_process.h"

namespace testsupport {

// The first shown window on display whose name matches pattern, waiting for it; empty when none
// came within the bound. xdotool's search ends at once with an X error (BadWindow) when a window
// goes while it looks, as a program's short-lived windows do; it is then asked again.
inline std::string SearchShownWindow(const std::string& display, const std::string& pattern) {
  constexpr int kSearches = 5;
  constexpr int kSearchMs = 30000;
  for (int search = 0; search < kSearches; ++search) {
    const std::vector<std::string> found =
        ProgramLines("xdotool", {"search", "--sync", "--onlyvisible", "--name", pattern}, {"DISPLAY=" + display}, kSearchMs);
    if (!found.empty()) return found.front();
  }
  return {};
}

}  // namespace testsupport

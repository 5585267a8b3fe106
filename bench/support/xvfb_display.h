#pragma once
// An Xvfb display of the benchmark's own, for the window programs it runs.
#include <cstdlib>
#include <string>

#include "bench/support/child_process.h"

namespace benchsupport {

// Starts Xvfb on a free display, whose number it writes on its standard output once it takes
// connections; display gets ":N". End it with EndChild.
inline ReadChild StartXvfb(std::string* display) {
  ReadChild xvfb = SpawnReading({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
  std::string number;
  if (xvfb.pid > 0 && WaitForLine(xvfb, "", 30000, &number)) *display = ":" + std::to_string(std::atoi(number.c_str()));
  return xvfb;
}

}  // namespace benchsupport

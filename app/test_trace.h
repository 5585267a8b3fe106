#pragma once
// What the player tells a headless test run: with TAVORO_TEST_ANSWERS set, each line (the status
// text, the title, an open's result, the end of a track) is written to standard output, where a
// test that runs the program reads it. Other runs write nothing.
#include <string>

namespace app {

void TraceForTests(const std::string& line);

}  // namespace app

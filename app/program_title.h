#pragma once
// The program's title as windows show it: the selected faceplate may name the program, else the
// program's own string. At most 259 characters.
#include <string>

namespace app {

std::string LoadProgramTitle();

}  // namespace app

#pragma once
// The program's version in the short form servers receive: "a.(b*256+c).d" of the four numbers
// of its version block.
#include <string>

namespace app {

std::string ProgramVersionShort();

}  // namespace app

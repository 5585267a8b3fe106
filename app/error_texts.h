#pragma once
// The message texts of engine error codes: the string-table id of each code that has one.
namespace app {

// The string id of the code's message, or 0 when the code has none (it is then shown as
// "Error # " and the number).
unsigned ErrorTextId(int code);

}  // namespace app

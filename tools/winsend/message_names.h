#pragma once
// The window messages winsend knows by name.
#include <optional>
#include <string>

#include "platform/window_types.h"

namespace winsend {

// The message a name or a number (decimal or 0x hexadecimal) stands for.
std::optional<platform::UINT> MessageByName(const std::string& name);
// True for messages whose answer is a text rather than a number.
bool ReturnsText(platform::UINT message);

}  // namespace winsend

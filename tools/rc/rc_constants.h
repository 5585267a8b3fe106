#pragma once
// The named constants a resource script may use without defining them: window, dialog and
// control styles, dialog button ids, virtual keys, the framework's own command and string
// ids and the version-information values.
#include <cstdint>
#include <optional>
#include <string>

namespace rc {

std::optional<uint32_t> BuiltInConstant(const std::string& name);

}  // namespace rc

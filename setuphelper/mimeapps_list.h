#pragma once
// The desktop's list of default programs per type (mimeapps.list): reading the default of a
// type and giving types to a program while every other line stays as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setuphelper {

// The first program the [Default Applications] group names for the type; nothing when the
// group or the type is absent or its list is empty.
std::optional<std::string> DefaultApplication(std::string_view text, std::string_view type);

// The text with desktopId first in the [Default Applications] list of each type; programs
// already listed follow it in their order. Types missing from the group are added at its end,
// and the group at the end of the text when there is none. Every other line stays unchanged.
std::string GiveTypesTo(std::string_view text, const std::vector<std::string>& types, std::string_view desktopId);

}  // namespace setuphelper

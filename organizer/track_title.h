#pragma once
// The title a track is shown with: its stored title without trailing white space, or, when the
// stored title is "Title Unknown" or the missing-file text ("Missing File") in any letter case,
// its file name without folder and without
// anything from the name's first '.' on (empty when the name has no '.'), at most 259 bytes.
#include <string>
#include <string_view>

#include "organizer/pool_record.h"

namespace organizer {

std::string MakeTrackTitle(std::string_view path, std::string_view storedTitle);
std::string MakeTrackTitleFromRecord(const PoolRecord& record);

}  // namespace organizer

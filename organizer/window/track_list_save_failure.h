#pragma once
// The message that tells the user a track list was not written: the import, and the pages'
// saves, renames and new lists say it alike.
#include <string>

namespace organizer {

// "Unable to save track list: " and the path, with an exclamation icon.
void ReportTrackListNotSaved(const std::string& path);

}  // namespace organizer

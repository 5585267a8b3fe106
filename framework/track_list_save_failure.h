#pragma once
// The message that tells the user a track list was not written: the organizer's import, saves,
// renames and new lists and the "Save Songlist As" dialog say it alike.
#include <string>

namespace framework {

// "Unable to save track list: " and the path, with an exclamation icon.
void ReportTrackListNotSaved(const std::string& path);

}  // namespace framework

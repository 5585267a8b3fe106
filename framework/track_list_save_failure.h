#pragma once
// The messages that tell the user a track list was not written or not deleted: the organizer's
// import, saves, renames, new lists and deletions and the "Save Songlist As" dialog say them
// alike.
#include <string>

namespace framework {

// "Unable to save track list: " and the path, with an exclamation icon.
void ReportTrackListNotSaved(const std::string& path);
// "Unable to delete track list: " and the path, with an exclamation icon.
void ReportTrackListNotDeleted(const std::string& path);

}  // namespace framework

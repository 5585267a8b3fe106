/*
 * Each failure shows a modal box with an exclamation icon and an OK button, the path appended to a
 * fixed message; nothing is returned.
 */
#include "organizer/window/track_list_save_failure.h"

#include "framework/message_box.h"

namespace organizer {

void ReportTrackListNotSaved(const std::string& path) {
  framework::AfxMessageBox("Unable to save track list: " + path, framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

void ReportTrackListNotDeleted(const std::string& path) {
  framework::AfxMessageBox("Unable to delete track list: " + path, framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

}  // namespace organizer

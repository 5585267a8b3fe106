/*
 * Shows the user an exclamation-icon message box naming the track list path that could not be
 * saved or deleted.
 */
#include "framework/track_list_save_failure.h"

#include "framework/message_box.h"

namespace framework {

void ReportTrackListNotSaved(const std::string& path) {
  AfxMessageBox("Unable to save track list: " + path, MB_OK | MB_ICONEXCLAMATION);
}

void ReportTrackListNotDeleted(const std::string& path) {
  AfxMessageBox("Unable to delete track list: " + path, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace framework

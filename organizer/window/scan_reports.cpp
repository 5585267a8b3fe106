/*
 * Turns what a scan walk could not take in into message boxes over a given window. Start folders
 * it could not enter are listed with their refusals in words, and files left out for their names
 * or for their path lengths are listed too. The folder report and the too-long report each show
 * nothing for an empty list, and build their text with ListedNames under a heading. The names
 * report is handed to the framework's own report unchanged.
 */
#include "organizer/window/scan_reports.h"

#include "framework/dropped_files.h"
#include "framework/message_box.h"
#include "organizer/track_paths.h"
#include "platform/file_system.h"

namespace organizer {
namespace {

constexpr char kUnenteredHeading[] = "These folders could not be scanned:\n";
constexpr char kNotFullPath[] = "not a full folder path (one that begins with /)";
constexpr char kMissing[] = "does not exist";
constexpr char kNotAFolder[] = "is not a folder";
constexpr char kUnreadable[] = "cannot be read";
// Built at start-up from kMaxEntryPathLength, so the number in the heading always follows that
// constant.
const std::string kTooLongHeading = "These files were left out: their paths are longer than the Music Organizer keeps (" +
                                    std::to_string(kMaxEntryPathLength) + " bytes).\n";

// A value outside the four named refusals leaves the switch and gets the "cannot be read" text.
const char* RefusalText(foundation::StartRefusal why) {
  switch (why) {
    case foundation::StartRefusal::kNotFullPath: return kNotFullPath;
    case foundation::StartRefusal::kMissing: return kMissing;
    case foundation::StartRefusal::kNotAFolder: return kNotAFolder;
    case foundation::StartRefusal::kUnreadable: return kUnreadable;
  }
  return kUnreadable;
}

// The folder as the user gave it: without the separator the walk added.
std::string ShownFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == platform::kPathSeparator) folder.pop_back();
  return folder;
}

std::string UnenteredFoldersText(const std::vector<foundation::UnenteredStart>& starts) {
  std::vector<std::string> lines;
  // Each line reads "folder: reason", for example "/music/" refused as missing shows as "/music:
  // does not exist"; ShownFolder stops at one character, so a root "/" keeps its separator.
  for (const foundation::UnenteredStart& start : starts) lines.push_back(ShownFolder(start.folder) + ": " + RefusalText(start.why));
  return framework::ListedNames(kUnenteredHeading, lines);
}

}  // namespace

void ReportUnenteredFolders(const std::vector<foundation::UnenteredStart>& starts, framework::CWnd* owner) {
  // An empty list shows no box; a box has only an OK button.
  if (!starts.empty()) framework::AfxMessageBoxOver(owner, UnenteredFoldersText(starts), framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

// There is no empty check here, unlike the other two: the list goes to the framework's report as
// it is.
void ReportUnrepresentableNames(const std::vector<std::string>& paths, framework::CWnd* owner) { framework::ReportNamesNotHeld(paths, owner); }

void ReportTooLongPaths(const std::vector<std::string>& paths, framework::CWnd* owner) {
  if (!paths.empty())
    framework::AfxMessageBoxOver(owner, framework::ListedNames(kTooLongHeading, paths), framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

}  // namespace organizer

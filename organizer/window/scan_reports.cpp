#include "organizer/window/scan_reports.h"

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
constexpr char kUnrepresentableHeading[] =
    "These files were left out: their names hold letters the current language setting cannot hold.\n";
const std::string kTooLongHeading = "These files were left out: their paths are longer than the Music Organizer keeps (" +
                                    std::to_string(kMaxEntryPathLength) + " bytes).\n";
constexpr size_t kNamesShown = 10;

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

// The heading, then one line each for the first kNamesShown items and a count of the rest.
template <typename Item, typename Line>
std::string ListedText(const char* heading, const std::vector<Item>& items, Line line) {
  std::string text = heading;
  for (size_t i = 0; i < items.size() && i < kNamesShown; ++i) text += "\n" + line(items[i]);
  if (items.size() > kNamesShown) text += "\n(and " + std::to_string(items.size() - kNamesShown) + " more)";
  return text;
}

std::string UnenteredFoldersText(const std::vector<foundation::UnenteredStart>& starts) {
  return ListedText(kUnenteredHeading, starts, [](const foundation::UnenteredStart& start) {
    return ShownFolder(start.folder) + ": " + RefusalText(start.why);
  });
}

std::string UnrepresentableNamesText(const std::vector<std::string>& paths) {
  return ListedText(kUnrepresentableHeading, paths, [](const std::string& path) { return path; });
}

std::string TooLongPathsText(const std::vector<std::string>& paths) {
  return ListedText(kTooLongHeading.c_str(), paths, [](const std::string& path) { return path; });
}

}  // namespace

void ReportUnenteredFolders(const std::vector<foundation::UnenteredStart>& starts, framework::CWnd* owner) {
  if (!starts.empty()) framework::AfxMessageBoxOver(owner, UnenteredFoldersText(starts), framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

void ReportUnrepresentableNames(const std::vector<std::string>& paths, framework::CWnd* owner) {
  if (!paths.empty()) framework::AfxMessageBoxOver(owner, UnrepresentableNamesText(paths), framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

void ReportTooLongPaths(const std::vector<std::string>& paths, framework::CWnd* owner) {
  if (!paths.empty()) framework::AfxMessageBoxOver(owner, TooLongPathsText(paths), framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

}  // namespace organizer

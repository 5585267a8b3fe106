#include "app/downloads/download_target_name.h"

#include "foundation/file_tests.h"
#include "platform/ascii_case.h"
#include "platform/safe_files.h"
#include "platform/ansi_text.h"

namespace app {

namespace {

constexpr size_t kMaxTitleLength = 259;
constexpr size_t kMaxFileNameBytes = 255;
constexpr size_t kNumberRoom = 4;
constexpr int kLastNumber = 9999;

// Cuts text, whole characters at a time, until its name on the file system (UTF-8, where a
// character of the code page may take three bytes) is at most length bytes.
void CutToFileSystemLength(std::string& text, size_t length) {
  while (platform::FileSystemPath(text).size() > length) text.resize(platform::AnsiCutLength(text, text.size() - 1));
}

}  // namespace

bool HasTrackExtension(const std::string& name) {
  return platform::EndsWithIgnoringAsciiCase(name, kTrackExtension);
}

std::string WithTrackExtension(const std::string& name) { return HasTrackExtension(name) ? name : name + kTrackExtension; }

std::string DownloadFileName(const std::string& title, const std::string& fallback) {
  std::string name = platform::MakePlainFileName(std::string_view(title).substr(0, platform::AnsiCutLength(title, kMaxTitleLength)));
  // A name starting with a dot is hidden from the user's file managers and listings.
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty()) name = fallback;
  const bool extended = HasTrackExtension(name);
  std::string stem = extended ? name.substr(0, name.size() - 4) : name;
  CutToFileSystemLength(stem, kMaxFileNameBytes - kNumberRoom - 4);
  return stem + (extended ? name.substr(name.size() - 4) : std::string(kTrackExtension));
}

std::string FirstFreeNumberedPath(const std::string& path) {
  if (!foundation::FileExists(path)) return path;
  if (path.size() < 4) return {};
  const std::string stem = path.substr(0, path.size() - 4);
  const std::string extension = path.substr(path.size() - 4);
  for (int number = 1; number <= kLastNumber; ++number) {
    std::string candidate = stem + std::to_string(number) + extension;
    if (!foundation::FileExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace app

#include "organizer/track_paths.h"

#include <cstdint>

#include "foundation/file_tests.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace organizer {

bool IsTrackFileName(std::string_view path, bool driveScanRunning) {
  const std::string extension = foundation::UpperExtension(path);
  if (extension == "QV1" || extension == "VQT" || extension == "MP3") return true;
  return extension == "WAV" && !driveScanRunning;
}

bool IsTrackListFileName(std::string_view path) { return foundation::UpperExtension(path) == "QSL"; }

std::string CaseFoldKey(std::string_view path) { return platform::UpperAscii(path); }

size_t CaseFoldHash(std::string_view path) {
  // FNV-1a over the upper-cased bytes.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : path) hash = (hash ^ static_cast<uint8_t>(platform::ToUpperAscii(c))) * 0x100000001b3ULL;
  return static_cast<size_t>(hash);
}

bool IsSamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return a.size() == b.size() && CaseFoldKey(a) == CaseFoldKey(b) && platform::IsSameExistingFile(a, b);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsFileGoneForGood(const std::string& path) {
  if (platform::FileExists(path) || platform::FolderExists(path)) return false;
  std::string folder = FolderOf(path);
  if (folder.empty()) folder = "./";
  return platform::FolderExists(folder) && platform::FolderHasEntries(folder);
}

}  // namespace organizer

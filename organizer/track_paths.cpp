#include "organizer/track_paths.h"

#include <dirent.h>

#include <memory>

#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace organizer {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool FolderHasEntries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(platform::FileSystemPath(folder).c_str()), closedir);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return true;
  }
  return false;
}

}  // namespace

std::string UpperExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(path.substr(dot));
  for (char& c : extension) c = UpperAscii(c);
  return extension;
}

bool IsTrackFileName(std::string_view path, bool driveScanRunning) {
  const std::string extension = UpperExtension(path);
  if (extension == ".QV1" || extension == ".VQT" || extension == ".MP3") return true;
  return extension == ".WAV" && !driveScanRunning;
}

bool IsTrackListFileName(std::string_view path) { return UpperExtension(path) == ".QSL"; }

std::string CaseFoldKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) c = UpperAscii(c);
  return key;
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
  return platform::FolderExists(folder) && FolderHasEntries(folder);
}

}  // namespace organizer

#include "organizer/track_paths.h"

#include <cstdint>
#include <optional>

#include "foundation/file_tests.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace organizer {
namespace {

// Where the desktop mounts removable drives: on a folder it makes when the drive comes and
// removes when it goes (/media/USER/LABEL, /run/media/USER/LABEL), or on one that stays (/mnt/NAME).
constexpr std::string_view kRemovableMediaRootNames[] = {"/media/", "/run/media/", "/mnt/"};
constexpr std::span<const std::string_view> kRemovableMediaRoots(kRemovableMediaRootNames);

// The folder that holds folder ("/a/b/" gives "/a/"); empty for the root.
std::string ParentFolder(const std::string& folder) {
  const size_t end = folder.find_last_not_of('/');
  return end == std::string::npos ? std::string() : FolderOf(folder.substr(0, end + 1));
}

// Whether a folder that is missing from folder may have been a drive's mount point, which goes
// with the drive: folder is the root of a file system (automounted network homes and shares,
// desktop mounts of network places), or lies under a removable-media root with no drive mounted
// at or above it now. Once gone, a mount point cannot be told from a deleted folder, so such a
// place keeps its tracks; a folder deleted inside a drive that is mounted now is seen as deleted.
bool MayHoldMountPoints(const std::string& folder, std::span<const std::string_view> mediaRoots) {
  for (const std::string_view root : mediaRoots) {
    if (!folder.starts_with(root)) continue;
    const std::optional<platform::FileIdentity> inside = platform::GetFileIdentity(folder);
    const std::optional<platform::FileIdentity> media = platform::GetFileIdentity(std::string(root));
    return !inside || !media || inside->device == media->device;
  }
  return platform::IsFileSystemRoot(folder);
}

}  // namespace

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

bool IsSamePath(const std::string& a, const std::string& b) { return platform::NameTheSameFile(a, b); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsFileGoneForGood(const std::string& path) { return IsFileGoneForGood(path, kRemovableMediaRoots); }

bool IsFileGoneForGood(const std::string& path, std::span<const std::string_view> mediaRoots) {
  if (platform::FileExists(path) || platform::FolderExists(path)) return false;
  const std::string absolute = platform::AbsolutePath(path);
  const std::string own = FolderOf(absolute);
  if (own.empty()) return false;  // the current folder cannot be read
  std::string nearest = own;
  while (!platform::FolderExists(nearest)) {
    nearest = ParentFolder(nearest);
    if (nearest.empty()) return false;
  }
  // Missing, unreadable or empty all the way up to here: an unmounted drive's mount point.
  if (!platform::FolderHasEntries(nearest)) return false;
  if (nearest == own) return true;
  return !MayHoldMountPoints(nearest, mediaRoots);
}
}  // namespace organizer

/*
 * Answers questions about whether a path exists, free disk space, file names and extensions
 * through platform calls. HasEnoughDiskSpace asks for free blocks at the place ExistingPlace
 * finds, so a file not yet created is measured on the file system of the folder it will go into.
 */
#include "foundation/file_tests.h"

#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace foundation {
namespace {

// Allocation blocks taken off the free count before comparing, so that a write never counts on the
// last blocks of the disk.
constexpr uint64_t kBlocksKeptBack = 2;

// The path itself when it exists, else its nearest existing parent folder.
std::string ExistingPlace(const std::string& path) {
  std::string place = path;
  while (!place.empty() && !platform::FileExists(place) && !platform::FolderExists(place)) {
    while (!place.empty() && place.back() == platform::kPathSeparator) place.pop_back();
    const size_t slash = place.rfind(platform::kPathSeparator);
    // A relative name with no separator left is measured in the current folder.
    if (slash == std::string::npos) return platform::GetCurrentFolder();
    place.resize(slash + 1);
  }
  return place;
}

}  // namespace

int FileExists(const std::string& path) {
  return !path.empty() && (platform::FileExists(path) || platform::FolderExists(path)) ? 1 : 0;
}

int HasEnoughDiskSpace(const std::string& path, uint64_t count) {
  if (path.size() <= 2) return 0;
  const std::optional<platform::DiskBlocks> blocks = platform::GetFreeDiskBlocks(ExistingPlace(path));
  if (!blocks) return 1;
  // Saturates at 0 when no more than the kept-back blocks are free.
  const uint64_t usable = blocks->freeBlocks > kBlocksKeptBack ? blocks->freeBlocks - kBlocksKeptBack : 0;
  // Compared in blocks, so that no product of two large counts can overflow.
  if (blocks->blockSize == 0) return 1;
  // Rounds count up to whole blocks: 5000 bytes with 4096-byte blocks needs 1 + 1 = 2 blocks.
  const uint64_t needed = count / blocks->blockSize + (count % blocks->blockSize != 0 ? 1 : 0);
  return usable >= needed ? 1 : 0;
}

void MakeValidFileName(std::string& name) { platform::ReplaceCharactersNotAllowedInFileNames(name); }

std::string UpperExtension(std::string_view path) {
  // Only '/' marks where the file name starts, so "/a.b/c" has the name "c" and no extension.
  const size_t nameStart = path.find_last_of('/');
  const std::string_view name = nameStart == std::string_view::npos ? path : path.substr(nameStart + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return platform::UpperAscii(name.substr(dot + 1));
}

}  // namespace foundation

// FilesExist: the existence of many files from few folder listings.
#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <unordered_map>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/files_exist.h"

namespace platform {

namespace {

// Below this many names in one folder a look-up each costs less than a listing.
constexpr size_t kNamesWorthAListing = 4;
// A listing stops after this many entries per name asked for; the names not met by then are
// looked up one by one. It bounds the cost of a large folder from which few files are wanted.
constexpr size_t kEntriesReadPerName = 16;

bool IsRegularFile(const std::string& systemPath) {
  struct stat info;
  return stat(systemPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The positions of one folder's paths (in the file system's encoding) by their names in it.
using FolderNames = std::unordered_map<std::string_view, std::vector<size_t>>;

// Answers from one listing of folder for the names it shows as regular files. Any other name is
// left to a look-up: the listing may have stopped at its bound, a link or an entry without a
// type needs one, and a file system that ignores letter case finds a file under a name its
// listing spells otherwise.
void AnswerFromListing(const std::string& folder, const FolderNames& names, std::vector<bool>& exists, std::vector<bool>& answered) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return;
  const size_t bound = names.size() * kEntriesReadPerName;
  size_t read = 0;
  size_t left = names.size();
  while (left > 0 && read < bound) {
    const dirent* item = readdir(dir);
    if (!item) break;
    ++read;
    const auto found = names.find(std::string_view(item->d_name));
    if (found == names.end() || item->d_type != DT_REG) continue;
    for (size_t at : found->second) {
      exists[at] = true;
      answered[at] = true;
    }
    --left;
  }
  closedir(dir);
}

}  // namespace

std::vector<bool> FilesExist(const std::vector<std::string_view>& paths) {
  std::vector<bool> exists(paths.size(), false);
  std::vector<bool> answered(paths.size(), false);
  std::vector<std::string> systemPaths;
  systemPaths.reserve(paths.size());
  for (std::string_view path : paths) systemPaths.push_back(FileSystemPath(path));

  // A separator never occurs inside a character of the file system's encoding, so the folder
  // and name of a path split at its last one.
  std::unordered_map<std::string_view, FolderNames> folders;
  for (size_t i = 0; i < systemPaths.size(); ++i) {
    const std::string_view path = systemPaths[i];
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos || slash + 1 == path.size()) continue;
    folders[path.substr(0, slash)][path.substr(slash + 1)].push_back(i);
  }
  for (const auto& [folder, names] : folders) {
    if (names.size() >= kNamesWorthAListing) AnswerFromListing(std::string(folder), names, exists, answered);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!answered[i]) exists[i] = !systemPaths[i].empty() && IsRegularFile(systemPaths[i]);
  }
  return exists;
}

}  // namespace platform

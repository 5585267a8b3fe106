/*
 * Moves the faceplate folder setting. It compares the old and new folders, checks or creates the
 * new one, and writes it to the profile at once. If the old folder holds ".fpt" files and the user
 * agrees, it copies them one by one. Each copy reads the source whole, then replaces the target.
 * Copy problems are reported by message box per file, and only a folder that cannot be used makes
 * the result false.
 */
#include "app/preferences/faceplate_folder_change.h"

#include <vector>

#include "foundation/app_profile.h"
#include "foundation/file_walk.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "framework/message_box.h"
#include "platform/file_system.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == platform::kPathSeparator) path.pop_back();
  return path;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of(platform::kPathSeparator);
  // Text without a separator is already a file name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  // A dot at position 0 keeps the whole name, so ".fpt" is not cut to nothing; "blue.fpt" gives
  // "blue".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> FaceplateFiles(const std::string& folder) {
  std::vector<std::string> files;
  foundation::ForEachFile(
      platform::WithTrailingSeparator(folder) + "*.fpt",
      [&files](const std::string& path) {
        // Only paths that FileExists accepts are collected.
        if (platform::FileExists(path)) files.push_back(path);
        return 1;
      },
      true);
  return files;
}

// A whole copy or none: the bytes go to a temporary file beside the target, which then takes
// the target's place.
bool CopyWhole(const std::string& from, const std::string& to) {
  std::string bytes;
  int error = 0;
  // A failed read copies nothing and reports the failure.
  if (platform::ReadWholeFile(from, bytes, error) != platform::WholeFileRead::kRead) return false;
  // A copy killed before its rename left its temporary file among the faceplates.
  platform::RemoveUnfinishedWritesOf(to);
  return platform::ReplaceFileContents(to, bytes);
}

void CopyFaceplates(const std::vector<std::string>& files, const std::string& newFolder) {
  for (const std::string& source : files) {
    const std::string name = FileName(source);
    // newFolder is passed with its trailing separator already added, so joining needs none.
    const std::string target = newFolder + name;
    // The old folder reached another way: copying a file onto itself would only risk it.
    if (platform::IsSameExistingFile(source, target)) continue;
    // An existing target is overwritten only after a Yes; No skips this file and the loop goes on.
    if (platform::FileExists(target) &&
        framework::MessageBoxFormatted(IDS_REPLACE_FACEPLATE, framework::MB_YESNO | framework::MB_ICONQUESTION,
                                       WithoutExtension(name), newFolder) != framework::IDYES)
      continue;
    // A failed copy is reported and the remaining files are still tried.
    if (!CopyWhole(source, target))
      framework::MessageBoxFormatted(IDS_FACEPLATE_COPY_FAILED, framework::MB_OK | framework::MB_ICONEXCLAMATION, name, newFolder);
  }
}

}  // namespace

bool IsSameFolder(const std::string& a, const std::string& b) {
  // The texts are compared first, so two spellings differing only in trailing separators match
  // even when the folder does not exist yet.
  return WithoutTrailingSeparators(a) == WithoutTrailingSeparators(b) || platform::IsSameExistingFile(a, b);
}

bool ChangeFaceplateFolder(CAppProfile& profile, const std::string& oldFolder, const std::string& newFolder) {
  // The same folder returns true without writing the profile or offering a copy.
  if (IsSameFolder(oldFolder, newFolder)) return true;
  const std::string folder = platform::WithTrailingSeparator(newFolder);
  // A relative name would mean another folder once the current folder moves.
  if (!platform::IsAbsolutePath(folder) || (!platform::FolderExists(folder) && !platform::CreateFolderTree(folder))) {
    framework::MessageBoxFormatted(IDS_FACEPLATE_FOLDER_FAILED, framework::MB_OK | framework::MB_ICONEXCLAMATION, folder);
    return false;
  }
  // The new folder is stored before any copy, so it stays in effect when the user declines or
  // copies fail.
  profile.WriteProfileStringFlush(kSettingsSection, foundation::kFaceplatesPathValue, folder.c_str(), true);
  const std::vector<std::string> files = FaceplateFiles(oldFolder);
  // An old folder with no faceplates asks no question.
  if (files.empty()) return true;
  if (framework::MessageBoxFormatted(IDS_COPY_FACEPLATES, framework::MB_YESNO | framework::MB_ICONQUESTION, oldFolder, folder) ==
      framework::IDYES)
    CopyFaceplates(files, folder);
  return true;
}

}  // namespace app

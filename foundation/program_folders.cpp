/*
 * Names the program's folders as strings that end in a separator. GetProgramDir and GetUserDir
 * take TAVORO_PROGRAM_DIR when it is set and not empty, else the platform's folder. The song-list,
 * tracks and faceplate folders are built from the user folder by Subfolder and created by
 * CreatedUserSubfolder when missing. GetFaceplateDir returns a stored profile value when there is
 * one; otherwise it names the user subfolder and stores it, so later calls read the stored path.
 */
#include "foundation/program_folders.h"

#include <cstdlib>

#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace foundation {
namespace {

constexpr const char* kFaceplatesFolder = "FacePlates";

// The folder TAVORO_PROGRAM_DIR names, as the player holds paths; empty when it is not set.
std::string ChosenProgramDir() {
  const char* chosen = std::getenv(kProgramDirVariable);
  return chosen != nullptr && *chosen != '\0' ? platform::PathFromFileSystem(chosen) : std::string();
}

// Relies on parent leaving folder with a trailing separator, so name lands inside it; with '/' as
// separator, a user folder "/u/tavoro/" and "Tracks" give "/u/tavoro/Tracks/". When parent fails,
// nothing is appended.
int Subfolder(int (*parent)(std::string&), const char* name, std::string& folder) {
  if (parent(folder) == 0) return 0;
  folder += name;
  folder += platform::kPathSeparator;
  return 1;
}

// The user's folders exist once named: the first write into one must not fail for want of it.
int CreatedUserSubfolder(const char* name, std::string& folder) {
  if (Subfolder(GetUserDir, name, folder) == 0) return 0;
  // The result of CreateFolderTree is not looked at, so the folder is named even when it could not
  // be made.
  if (!platform::FolderExists(folder)) platform::CreateFolderTree(folder);
  return 1;
}

int NamedFolder(std::string path, std::string& folder) {
  // A path with no separator at all, an empty one included, cannot name a folder, so folder stays
  // cleared and 0 comes back.
  if (path.find(platform::kPathSeparator) == std::string::npos) return 0;
  folder = platform::WithTrailingSeparator(std::move(path));
  return 1;
}

}  // namespace

int GetProgramDir(std::string& folder) {
  folder.clear();
  const std::string chosen = ChosenProgramDir();
  return NamedFolder(!chosen.empty() ? chosen : platform::GetProgramFolder(), folder);
}

int GetUserDir(std::string& folder) {
  folder.clear();
  const std::string chosen = ChosenProgramDir();
  // With the variable set, the user folder and the program folder are the same folder.
  return NamedFolder(!chosen.empty() ? chosen : platform::GetUserDataFolder(), folder);
}

int GetSongListDir(std::string& folder) { return CreatedUserSubfolder("SongList", folder); }

int GetTracksDir(std::string& folder) { return CreatedUserSubfolder("Tracks", folder); }

int GetFaceplateDir(CAppProfile& profile, std::string& folder) {
  folder = profile.GetProfileString(kSettingsSection, kFaceplatesPathValue, "");
  // A stored value is returned as it stands, with no check that it exists and no separator added.
  if (!folder.empty()) return 1;
  if (CreatedUserSubfolder(kFaceplatesFolder, folder) == 0) return 0;
  // Stored only once the folder was named, so a failed GetUserDir leaves the value empty and the
  // next call tries again.
  profile.WriteProfileString(kSettingsSection, kFaceplatesPathValue, folder.c_str());
  return 1;
}

int GetFaceplateDir(std::string& folder) { return GetFaceplateDir(CAppProfile::Program(), folder); }

int GetProgramFaceplateDir(std::string& folder) { return Subfolder(GetProgramDir, kFaceplatesFolder, folder); }

}  // namespace foundation

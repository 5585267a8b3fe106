#include "foundation/program_folders.h"

#include <cstdlib>

#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace foundation {
namespace {

int ProgramSubfolder(const char* name, std::string& folder) {
  if (GetProgramDir(folder) == 0) return 0;
  folder += name;
  folder += platform::kPathSeparator;
  return 1;
}

}  // namespace

int GetProgramDir(std::string& folder) {
  folder.clear();
  const char* chosen = std::getenv(kProgramDirVariable);
  std::string path;
  if (chosen != nullptr && *chosen != '\0') {
    path = platform::PathFromFileSystem(chosen);
  } else {
    path = platform::GetProgramFolder();
  }
  if (path.find(platform::kPathSeparator) == std::string::npos) return 0;
  folder = platform::WithTrailingSeparator(std::move(path));
  return 1;
}

int GetSongListDir(std::string& folder) { return ProgramSubfolder("SongList", folder); }

int GetTracksDir(std::string& folder) { return ProgramSubfolder("Tracks", folder); }

int GetFaceplateDir(CAppProfile& profile, std::string& folder) {
  folder = profile.GetProfileString(kSettingsSection, kFaceplatesPathValue, "");
  if (!folder.empty()) return 1;
  if (ProgramSubfolder("FacePlates", folder) == 0) return 0;
  profile.WriteProfileString(kSettingsSection, kFaceplatesPathValue, folder.c_str());
  return 1;
}

int GetFaceplateDir(std::string& folder) { return GetFaceplateDir(CAppProfile::Program(), folder); }

}  // namespace foundation

#pragma once
// The program's folders. Each ends with a separator, so that a file name can be appended:
//   program folder    the folder of the program file (TAVORO_PROGRAM_DIR, when set, stands for it)
//   song-list folder  program folder + "SongList/"
//   tracks folder     program folder + "Tracks/"
//   faceplate folder  the profile value "Default Faceplates path" of section "Settings"; when it
//                     is empty, program folder + "FacePlates/", which is then stored as the value
// The functions answer 1 with the folder, or 0 when the program's path cannot be read (the
// folder is then left empty). They only name folders; none is created.
#include <string>

class CAppProfile;

namespace foundation {

inline constexpr const char* kProgramDirVariable = "TAVORO_PROGRAM_DIR";
inline constexpr const char* kFaceplatesPathValue = "Default Faceplates path";

int GetProgramDir(std::string& folder);
int GetSongListDir(std::string& folder);
int GetTracksDir(std::string& folder);
// Reads and, when empty, stores the value in the program's own profile.
int GetFaceplateDir(std::string& folder);
// The same on the given profile.
int GetFaceplateDir(CAppProfile& profile, std::string& folder);

}  // namespace foundation

#pragma once
// The program's folders. Each ends with a separator, so that a file name can be appended:
//   program folder    the folder of the program file (TAVORO_PROGRAM_DIR, when set, stands for it);
//                     it holds what comes with the program (its faceplates, the sample track) and
//                     may not be writable
//   user folder       where the player writes the user's files: $XDG_DATA_HOME/tavoro/, else
//                     ~/.local/share/tavoro/; with TAVORO_PROGRAM_DIR set, the program folder
//   song-list folder  user folder + "SongList/"
//   tracks folder     user folder + "Tracks/"
//   faceplate folder  the profile value "Default Faceplates path" of section "Settings"; when it
//                     is empty, user folder + "FacePlates/", which is then stored as the value;
//                     downloaded and copied faceplates go there
//   program faceplate folder  program folder + "FacePlates/", the faceplates that come with the
//                     program
// The functions answer 1 with the folder, or 0 when it cannot be named (the folder is then left
// empty). The song-list, tracks and faceplate folders are created with their parents when they
// are named; a folder that cannot be created is still named, and the write into it reports the
// failure.
#include <string>

class CAppProfile;

namespace foundation {

inline constexpr const char* kProgramDirVariable = "TAVORO_PROGRAM_DIR";
inline constexpr const char* kFaceplatesPathValue = "Default Faceplates path";
// The organizer's own files in the song-list folder: its catalogue and the lock every process
// takes while it reads or writes the catalogue. No other file takes their names.
inline constexpr const char* kCataloguePoolFileName = "MASTER.QSI";
inline constexpr const char* kCatalogueListsFileName = "MASTERTRACKS.QSI";
inline constexpr const char* kCatalogueLockFileName = "MASTER.lock";

int GetProgramDir(std::string& folder);
int GetUserDir(std::string& folder);
int GetSongListDir(std::string& folder);
int GetTracksDir(std::string& folder);
// Reads and, when empty, stores the value in the program's own profile.
int GetFaceplateDir(std::string& folder);
// The same on the given profile.
int GetFaceplateDir(CAppProfile& profile, std::string& folder);
int GetProgramFaceplateDir(std::string& folder);

}  // namespace foundation

#pragma once
// Moving the user's faceplate folder: the new folder is made (with its parents) and stored in
// the profile at once, and the faceplate files of the old folder may be copied into it, each
// one asked about when the new folder already has a file of its name. The old files stay. The
// process's current folder never changes: other threads resolve paths against it.
#include <string>

class CAppProfile;

namespace app {

// True when both texts name one folder: the same text (a trailing separator aside), or one
// existing folder reached by two spellings or through a link.
bool IsSameFolder(const std::string& a, const std::string& b);

// Makes newFolder the faceplate folder when it is another folder than oldFolder, and offers to
// copy the old folder's ".fpt" files there. Says so (and changes nothing) when the folder cannot
// be made. False only then.
bool ChangeFaceplateFolder(CAppProfile& profile, const std::string& oldFolder, const std::string& newFolder);

}  // namespace app

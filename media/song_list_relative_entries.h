#pragma once
// Local entries written relative to their list (a list made by hand or by a script beside its
// tracks) name files of the list's folder: the player's current folder follows the download
// folder and says nothing of where the list lies.
#include <string_view>

namespace media {

class CSongList;

// Rewrites, in the list in memory only, each local entry whose path is relative as the path
// taken from listFolder ("." and ".." parts made plain). Absolute entries, locators, remote
// entries and entries that do not unpack whole are left as they are, as is an entry whose
// resolved path would not fit its field. The list's file is not touched.
void ResolveRelativeEntries(CSongList& list, std::string_view listFolder);

}  // namespace media

#pragma once
// Runs the Import Track List dialog over a play-list file, with the organizer the main frame
// keeps (when it exists) taking the imported tracks and the new list. The path of the saved
// ".qsl"; empty when the import saved none. User-interface thread.
#include <string>

namespace framework {
class CWnd;
}

namespace app {

std::string RunTrackListImport(const std::string& path, framework::CWnd* parent = nullptr);

}  // namespace app

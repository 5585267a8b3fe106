#pragma once
// What a walk of the organizer's scans could not take in, told to the user in a box over the
// window given: start folders it could not enter, and files whose names the code page cannot
// hold or whose paths are too long to keep: a scan that could not look where it was sent, or
// could not keep what it found, says so rather than finding nothing.
#include <string>
#include <vector>

#include "foundation/file_walk.h"

namespace framework {
class CWnd;
}

namespace organizer {

// A box over owner (null: the window a box of no owner's goes over) that names the folders, a
// few of them, each with why in plain words; nothing for an empty list. User-interface thread.
void ReportUnenteredFolders(const std::vector<foundation::UnenteredStart>& starts, framework::CWnd* owner);
// The same for files left out, a few of them by name.
void ReportUnrepresentableNames(const std::vector<std::string>& paths, framework::CWnd* owner);
// The same for files left out because their paths are longer than a catalogue entry holds.
void ReportTooLongPaths(const std::vector<std::string>& paths, framework::CWnd* owner);

}  // namespace organizer

#pragma once
// The folder picker. In a headless run (test_answers.h) it shows nothing and takes the folder
// from the answer script under the key "folder"; without an answer it is cancelled.
#include <string>

namespace framework {

class CWnd;

// Shows the picker over owner (null: none) with the title, starting in the folder that folder
// names when it exists, else in the user's home folder; only folders of the file system can be
// chosen. 1 and the chosen folder (with a trailing separator) in folder, else 0 with folder
// untouched.
int BrowseForFolder(CWnd* owner, std::string& folder, const std::string& title);

}  // namespace framework

#pragma once
// Whether a folder can take new files, told from the folder itself.
#include <string>

namespace platform {

// A folder this process may create files in and enter. Never changes the process's current
// folder, which other threads rely on.
bool IsWritableFolder(const std::string& path);

}  // namespace platform

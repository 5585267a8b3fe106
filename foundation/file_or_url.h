#pragma once
// Whether a song-list entry's path still names something the player can open.
#include <string>

namespace foundation {

// 1 for any locator (its scheme code is not 0); else 1 when the file can be opened for
// reading, or is there and no regular file (a FIFO, never waited for); else 0.
int FileOrUrlExists(const std::string& path);

}  // namespace foundation

/*
 * Checks that the folder exists, then asks access() whether this process may write and search it.
 */
#include "platform/writable_folder.h"

#include <unistd.h>

#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace platform {

bool IsWritableFolder(const std::string& path) {
  return FolderExists(path) && access(FileSystemPath(path).c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform

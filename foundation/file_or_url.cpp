#include "foundation/file_or_url.h"

#include <cerrno>

#include "foundation/url_scheme.h"
#include "platform/file_system.h"
#include "platform/positional_read.h"

namespace foundation {

int FileOrUrlExists(const std::string& path) {
  if (GetUrlScheme(path) != kSchemeNone) return 1;
  if (path.empty() || platform::FolderExists(path)) return 0;
  // Opened without waiting: a FIFO is there (its reader refuses it) and must not hold the open.
  const int fd = platform::OpenRegularFileForReading(path);
  if (fd < 0) return errno == EINVAL ? 1 : 0;
  platform::CloseDescriptor(fd);
  return 1;
}

}  // namespace foundation

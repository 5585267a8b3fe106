#include "foundation/file_or_url.h"

#include <cstdio>

#include "foundation/url_scheme.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace foundation {

int FileOrUrlExists(const std::string& path) {
  if (GetUrlScheme(path) != kSchemeNone) return 1;
  if (path.empty() || platform::FolderExists(path)) return 0;
  FILE* file = std::fopen(platform::FileSystemPath(path).c_str(), "rb");
  if (file == nullptr) return 0;
  std::fclose(file);
  return 1;
}

}  // namespace foundation

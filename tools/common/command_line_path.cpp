/*
 * Resolves word against the current folder and asks whether the user's code page can hold the
 * result. When the absolute form comes back empty, the word itself is tested.
 */
#include "tools/common/command_line_path.h"

#include <cstdio>

#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace tools {

bool IsHeldFileName(const char* tool, const std::string& word) {
  const std::string absolute = platform::PlainAbsoluteSystemPath(word);
  if (platform::IsRepresentableFileName(absolute.empty() ? word : absolute)) return true;
  std::fprintf(stderr, "%s: %s: the name has no form in the user's character set; rename the file or its folder\n", tool,
               word.c_str());
  return false;
}

}  // namespace tools

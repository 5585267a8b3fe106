#include "framework/recent_file_name.h"

#include "platform/ansi_text.h"

namespace framework {

namespace {

constexpr std::string_view kLeftOut = "...";

}  // namespace

std::string RecentFileDisplayName(std::string_view path, size_t letters) {
  if (platform::AnsiCharCount(path) <= letters || letters <= kLeftOut.size()) return std::string(path);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The nearest folders first, as many as fit beside the name.
  const std::string lead = std::string("/") + std::string(kLeftOut);
  std::string shown;
  for (size_t end = slash; end != std::string_view::npos && end > 0;) {
    const std::string candidate = lead + std::string(path.substr(end));
    if (platform::AnsiCharCount(candidate) > letters) break;
    shown = candidate;
    end = path.rfind('/', end - 1);
  }
  // A name too long by itself is still shown whole: two names that begin alike must not look
  // the same, and the name is what the user knows the file by.
  return shown.empty() ? std::string(name) : shown;
}

}  // namespace framework

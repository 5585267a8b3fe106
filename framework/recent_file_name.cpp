#include "framework/recent_file_name.h"

#include <vector>

#include "platform/ansi_text.h"

namespace framework {

namespace {

constexpr std::string_view kLeftOut = "...";

size_t Letters(std::string_view text) {
  size_t letters = 0;
  for (size_t at = 0; at < text.size(); at += platform::AnsiCharLength(text, at)) ++letters;
  return letters;
}

// The first letters of text, whole letters only.
std::string_view FirstLetters(std::string_view text, size_t letters) {
  size_t at = 0;
  for (; at < text.size() && letters > 0; --letters) at += platform::AnsiCharLength(text, at);
  return text.substr(0, at);
}

// A name too long to show: its beginning, the mark of what is left out and its extension.
std::string ShortenedName(std::string_view name, size_t letters) {
  const size_t dot = name.rfind('.');
  std::string_view extension = dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
  if (Letters(extension) + kLeftOut.size() >= letters) extension = {};
  const size_t kept = letters - kLeftOut.size() - Letters(extension);
  return std::string(FirstLetters(name, kept)) + std::string(kLeftOut) + std::string(extension);
}

}  // namespace

std::string RecentFileDisplayName(std::string_view path, size_t letters) {
  if (Letters(path) <= letters || letters <= kLeftOut.size()) return std::string(path);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The nearest folders first, as many as fit beside the name.
  const std::string lead = std::string("/") + std::string(kLeftOut);
  std::string shown;
  for (size_t end = slash; end != std::string_view::npos && end > 0;) {
    const std::string candidate = lead + std::string(path.substr(end));
    if (Letters(candidate) > letters) break;
    shown = candidate;
    end = path.rfind('/', end - 1);
  }
  if (!shown.empty()) return shown;
  if (Letters(name) <= letters) return std::string(name);
  return ShortenedName(name, letters);
}

}  // namespace framework

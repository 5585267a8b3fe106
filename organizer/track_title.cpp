#include "organizer/track_title.h"

#include "media/text_field.h"

namespace organizer {
namespace {

constexpr std::string_view kTitleUnknown = "Title Unknown";
constexpr size_t kMaxTitleLength = 259;

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string MakeTrackTitle(std::string_view path, std::string_view storedTitle) {
  if (!EqualIgnoringAsciiCase(storedTitle, kTitleUnknown)) {
    size_t end = storedTitle.size();
    while (end > 0 && IsWhiteSpace(storedTitle[end - 1])) --end;
    return std::string(storedTitle.substr(0, end));
  }
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  return std::string(name.substr(0, std::min(dot, kMaxTitleLength)));
}

std::string MakeTrackTitleFromRecord(const PoolRecord& record) {
  return MakeTrackTitle(record.entry.path, record.entry.title);
}

}  // namespace organizer

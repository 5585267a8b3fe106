/*
 * Builds a track's display title from its stored title or, failing that, from its path. The stored
 * title counts as absent when it matches "Title Unknown" or the missing-file text. The
 * missing-file text is checked both as the built-in English text and as the user text loaded from
 * resources, each with ASCII-only case folding.
 */
#include "organizer/track_title.h"

#include "foundation/user_texts.h"
#include "media/text_field.h"

namespace organizer {
namespace {

constexpr std::string_view kTitleUnknown = "Title Unknown";
constexpr std::string_view kMissingFile = "Missing File";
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

bool IsMissingFileTitle(std::string_view title) {
  if (EqualIgnoringAsciiCase(title, kMissingFile)) return true;
  const std::string loaded = foundation::LoadUserText(foundation::kIdsMissingFile);
  // An empty loaded text is skipped, so it cannot match an empty stored title.
  return !loaded.empty() && EqualIgnoringAsciiCase(title, loaded);
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string MakeTrackTitle(std::string_view path, std::string_view storedTitle) {
  // A track stored while its file was missing carries the missing-file text as its title: it
  // is no title, and the track goes by its file name as an untitled one does.
  if (!EqualIgnoringAsciiCase(storedTitle, kTitleUnknown) && !IsMissingFileTitle(storedTitle)) {
    size_t end = storedTitle.size();
    while (end > 0 && IsWhiteSpace(storedTitle[end - 1])) --end;
    return std::string(storedTitle.substr(0, end));
  }
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The first dot in the name ends the title: "/music/Song.live.mp3" gives "Song". A name with no
  // dot gives an empty title, and a dot past byte 259 still cuts at 259.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  return std::string(name.substr(0, std::min(dot, kMaxTitleLength)));
}

std::string MakeTrackTitleFromRecord(const PoolRecord& record) {
  return MakeTrackTitle(record.entry.path, record.entry.title);
}

}  // namespace organizer

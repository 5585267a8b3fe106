/*
 * Builds the text each track column shows for a pool record, and reads and writes the column order
 * kept in the profile. FormatTrackColumnText picks a formatter by column id. Album and genre show
 * their "unknown" value as "--". The download date goes from the record's extra text through
 * ParseDownloadDate and the epoch offset to local time. ParseColumnOrder and FormatColumnOrder are
 * inverses: "2-0-1" with count 3 gives {2, 0, 1}, which formats back to "2-0-1".
 */
#include "organizer/track_columns.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "organizer/track_title.h"
#include "platform/ascii_case.h"

namespace organizer {
namespace {

constexpr std::string_view kAlbumUnknown = "Album Unknown";
constexpr std::string_view kGenreUnknown = "Genre Unknown";
constexpr std::string_view kNoValue = "--";

// The six characters isspace takes in the C locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimTrailing(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A text column whose "unknown" value shows as "--".
std::string KnownOrDash(std::string_view text, std::string_view unknown) {
  // Blanks are trimmed and case ignored first, so "ALBUM UNKNOWN  " shows "--" too.
  const std::string_view trimmed = TrimTrailing(text);
  return platform::EqualsIgnoringAsciiCase(trimmed, unknown) ? std::string(kNoValue) : std::string(trimmed);
}

std::string FormatLocalDate(int64_t seconds) {
  const time_t when = static_cast<time_t>(seconds);
  tm local{};
  // A time localtime_r cannot convert shows as an empty cell.
  if (!localtime_r(&when, &local)) return {};
  char text[64];
  const size_t length = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace

std::optional<uint32_t> ParseDownloadDate(std::string_view extra) {
  // The '0' test looks at the first character before blanks are skipped, so " 0x10" is read as 16.
  if (extra.empty() || extra.front() == '0') return std::nullopt;
  size_t at = 0;
  while (at < extra.size() && IsBlank(extra[at])) ++at;
  // An "0x" before the digits, as sscanf's "%x" takes it.
  if (extra.size() - at > 2 && extra[at] == '0' && (extra[at + 1] == 'x' || extra[at + 1] == 'X')) at += 2;
  uint32_t value = 0;
  // from_chars reads no sign and refuses a number that does not fit 32 bits.
  const auto [end, error] = std::from_chars(extra.data() + at, extra.data() + extra.size(), value, 16);
  // from_chars stops at the first non-hex character: "1A zz" gives 26, and text with no digits
  // after the blanks fails here.
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string FormatPlayingTime(int32_t milliseconds) {
  // Clamped first, so the division below never yields a negative part.
  const int32_t ms = std::max(milliseconds, 0);
  char text[32];
  // Precision 2 pads with zeros as "%02.2d" would.
  std::snprintf(text, sizeof text, "%2.2d:%2.2d", ms / 60000, ms / 1000 % 60);
  return text;
}

std::string FormatTrackColumnText(const PoolRecord& record, int columnId) {
  const PoolEntry& entry = record.entry;
  switch (columnId) {
    case kColumnTitle:
      return MakeTrackTitleFromRecord(record);
    case kColumnArtist:
      return std::string(TrimTrailing(entry.artist));
    case kColumnAlbum:
      return KnownOrDash(entry.album, kAlbumUnknown);
    case kColumnGenre:
      return KnownOrDash(entry.genre, kGenreUnknown);
    case kColumnTime:
      return FormatPlayingTime(entry.duration);
    case kColumnDownloadDate: {
      const std::optional<uint32_t> date = ParseDownloadDate(entry.extra);
      // Extra text "10" gives 16, shown as the local time of second 880000016.
      return date ? FormatLocalDate(kDownloadDateEpoch + *date) : std::string();
    }
    default:
      return {};
  }
}

std::optional<std::vector<int>> ParseColumnOrder(std::string_view text, int count) {
  std::vector<int> order;
  // Reading stops once count numbers are in, so any text after them is ignored.
  while (!text.empty() && static_cast<int>(order.size()) < count) {
    const size_t dash = text.find('-');
    const std::string_view part = text.substr(0, dash);
    int value = 0;
    // At most three digits keeps the value at 999 or less, so the sum below cannot overflow. An
    // empty part, as in "1--2", fails.
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    for (char c : part) value = value * 10 + (c - '0');
    order.push_back(value);
    text = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
  }
  // Too few numbers fail: "0-1-" with count 3 yields two.
  if (static_cast<int>(order.size()) != count) return std::nullopt;
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int column : order) {
    // Each column must fall in 0..count-1 and appear once: "0-0-1" fails.
    if (column < 0 || column >= count || seen[static_cast<size_t>(column)]) return std::nullopt;
    seen[static_cast<size_t>(column)] = true;
  }
  return order;
}

std::string FormatColumnOrder(const std::vector<int>& order) {
  std::string text;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i) text += '-';
    text += std::to_string(order[i]);
  }
  return text;
}

}  // namespace organizer

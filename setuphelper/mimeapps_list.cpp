/*
 * Reads and edits the text of a desktop default-applications list line by line. DefaultApplication
 * only parses views into the caller's text, while GiveTypesTo copies the lines into owned strings
 * so it can rewrite them. GiveTypesTo rewrites the matching entries of the first [Default
 * Applications] group in place. It then inserts the keys it did not find after that group's last
 * entry, or in a new group at the end. Both share the helpers that trim, split lines and ';'
 * lists, and recognise headers, comments and entry keys.
 */
#include "setuphelper/mimeapps_list.h"

namespace setuphelper {

namespace {

constexpr std::string_view kDefaultGroup = "[Default Applications]";

// The trailing '\r' is dropped so that lines of text with CRLF endings still equal the header
// constant and give clean keys and values.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A final line break adds no empty line, so "a\nb\n" gives "a","b" while "a\n\nb" gives
// "a","","b". Empty text gives no lines, and every view points into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsGroupHeader(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  return !trimmed.empty() && trimmed.front() == '[';
}

bool IsBlankOrComment(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  return trimmed.empty() || trimmed.front() == '#';
}

// The key of an entry line, or nothing for headers, comments, blanks and lines without "=".
std::optional<std::string_view> EntryKey(std::string_view line) {
  // Headers and comments are refused before '=' is looked for, so a line such as "[a=b]" or "#
  // x=y" is never taken for an entry.
  if (IsBlankOrComment(line) || IsGroupHeader(line)) return std::nullopt;
  const std::string_view trimmed = Trim(line);
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Trim(trimmed.substr(0, equals));
}

// Called only on lines EntryKey accepted, so an '=' is present; everything after the first one is
// the value.
std::string_view EntryValue(std::string_view line) {
  const size_t equals = line.find('=');
  return Trim(line.substr(equals + 1));
}

// Empty items are dropped, so "a.desktop;;b.desktop;" gives two items and an empty value gives
// none.
std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  while (!value.empty()) {
    const size_t end = value.find(';');
    const std::string_view item = Trim(value.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return items;
}

// Every program is followed by ';', so type "audio/mpeg" with {"p.desktop","q.desktop"} gives
// "audio/mpeg=p.desktop;q.desktop;".
std::string EntryLine(std::string_view type, const std::vector<std::string>& programs) {
  std::string line(type);
  line += '=';
  for (const std::string& program : programs) line += program + ";";
  return line;
}

}  // namespace

std::optional<std::string> DefaultApplication(std::string_view text, std::string_view type) {
  bool inGroup = false;
  for (std::string_view line : SplitLines(text)) {
    if (IsGroupHeader(line)) {
      // Any other header ends the group. A repeated [Default Applications] group is searched too,
      // and the first matching key wins.
      inGroup = Trim(line) == kDefaultGroup;
      continue;
    }
    if (!inGroup || EntryKey(line) != std::optional<std::string_view>(type)) continue;
    const std::vector<std::string> programs = SplitList(EntryValue(line));
    // A matching key with an empty list ends the search with nothing instead of looking further.
    if (programs.empty()) return std::nullopt;
    return programs.front();
  }
  return std::nullopt;
}

std::string GiveTypesTo(std::string_view text, const std::vector<std::string>& types, std::string_view desktopId) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  // Marks the types already rewritten, so only the first occurrence of a key repeated in the group
  // is changed.
  std::vector<bool> done(types.size(), false);
  bool inGroup = false;
  bool sawGroup = false;
  size_t groupEnd = 0;  // the line after the group's header or its last entry
  for (size_t at = 0; at < lines.size(); ++at) {
    if (IsGroupHeader(lines[at])) {
      // Only the first [Default Applications] group is edited: a later copy of that header turns
      // inGroup off, and its entries stay as they are.
      inGroup = !sawGroup && Trim(lines[at]) == kDefaultGroup;
      if (inGroup) {
        sawGroup = true;
        // Starting right after the header lets an empty group receive new keys directly under it.
        groupEnd = at + 1;
      }
      continue;
    }
    if (!inGroup) continue;
    // Blank lines and comments after the last entry lead into the next group: new keys go
    // above them.
    if (!IsBlankOrComment(lines[at])) groupEnd = at + 1;
    // A copy: the line it comes from is rewritten below.
    const auto found = EntryKey(lines[at]);
    if (!found) continue;
    const std::string key(*found);
    for (size_t t = 0; t < types.size(); ++t) {
      if (done[t] || key != types[t]) continue;
      // desktopId goes first and the old programs follow in order, without any earlier copy of it,
      // so "a;p;b" with "p" becomes "p;a;b;".
      std::vector<std::string> programs{std::string(desktopId)};
      for (std::string& program : SplitList(EntryValue(lines[at]))) {
        if (program != desktopId) programs.push_back(std::move(program));
      }
      lines[at] = EntryLine(types[t], programs);
      done[t] = true;
    }
  }
  std::vector<std::string> added;
  for (size_t t = 0; t < types.size(); ++t) {
    if (!done[t]) added.push_back(EntryLine(types[t], {std::string(desktopId)}));
  }
  // With no group at all, a blank line separates the new group from a non-blank last line, and its
  // entries go right under the new header.
  if (!sawGroup && !added.empty()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.emplace_back(kDefaultGroup);
    groupEnd = lines.size();
  }
  // Decided before the insertion: when new entries end the text, its final line break is kept even
  // if the input had none.
  const bool addedAtEnd = !added.empty() && groupEnd == lines.size();
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(groupEnd), added.begin(), added.end());
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  // A text without a final line break keeps it that way unless lines were added at its end.
  if (!text.empty() && text.back() != '\n' && !addedAtEnd) result.pop_back();
  return result;
}

}  // namespace setuphelper

#include "organizer/import_lines.h"

#include <algorithm>

#include "media/song_list.h"
#include "organizer/track_paths.h"
#include "platform/ansi_text.h"

namespace organizer {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// A line keeps the mark, the longest path and its CR; anything longer is refused.
constexpr size_t kKeptLineBytes = kMaxEntryPathLength + kUtf8Mark.size() + 1;

}  // namespace

bool ImportLineReader::Feed(std::string_view bytes, const Sink& sink) {
  while (!bytes.empty() && !m_stopped) {
    const size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (m_line.size() < kKeptLineBytes) m_line.append(piece.substr(0, kKeptLineBytes - m_line.size()));
    m_lineLength += piece.size();
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
    if (!EmitLine(sink)) m_stopped = true;
  }
  return !m_stopped;
}

bool ImportLineReader::Finish(const Sink& sink) {
  if (m_stopped) return false;
  if (m_lineLength == 0) return true;
  if (!EmitLine(sink)) m_stopped = true;
  return !m_stopped;
}

bool ImportLineReader::EmitLine(const Sink& sink) {
  std::string_view line(m_line);
  size_t length = m_lineLength;
  if (m_firstLine && line.starts_with(kUtf8Mark)) {
    line.remove_prefix(kUtf8Mark.size());
    length -= kUtf8Mark.size();
  }
  m_firstLine = false;
  // The CR of a CR LF ending is the last byte read; only a line short enough to be kept whole
  // still holds it.
  if (length == line.size() && line.ends_with('\r')) {
    line.remove_suffix(1);
    --length;
  }
  ImportLine result;
  if (length > kMaxEntryPathLength || line.find('\0') != std::string_view::npos) {
    result.kind = ImportLineKind::kRefused;
  } else if (line.empty()) {
    result.kind = ImportLineKind::kEmpty;
  } else {
    result.kind = line.front() == '#' ? ImportLineKind::kComment : ImportLineKind::kPath;
    // A line that is not UTF-8 was written in Windows-1252, as earlier lists and players wrote them.
    result.text = platform::StoredTextToAnsi(platform::Utf8ToAnsi(line));
  }
  m_line.clear();
  m_lineLength = 0;
  return sink(result);
}

std::string ResolveImportLine(std::string_view line, std::string_view listFolder) {
  std::string path(line);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.starts_with('/')) return path;
  std::string resolved(listFolder);
  resolved += '/';
  resolved += path;
  return resolved;
}

std::string ImportListFolder(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string ProposedTrackListName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view name = file.substr(0, dot);
  return std::string(name.substr(0, platform::AnsiCutLength(name, media::CSongList::kNameFieldSize - 1)));
}

}  // namespace organizer

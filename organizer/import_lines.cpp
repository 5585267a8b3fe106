#include "organizer/import_lines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/percent_encode.h"
#include "media/song_list.h"
#include "organizer/track_paths.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

namespace organizer {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
constexpr size_t kUtf16MarkSize = 2;
std::string EncodedReplacement() { return "\xEF\xBF\xBD"; }

// "scheme://": a locator, whatever its scheme (http, https, mms, the player's own).
bool IsLocator(std::string_view line) {
  const size_t colon = line.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(line.front())) return false;
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; });
}

constexpr std::string_view kFileScheme = "file:";
constexpr std::string_view kAuthorityMark = "//";
constexpr std::string_view kLocalHost = "localhost";
// The longest file URL whose path may fit an entry: every byte of the path escaped.
constexpr size_t kLongestFileUrl =
    kFileScheme.size() + kAuthorityMark.size() + kLocalHost.size() + foundation::kPercentEscapeLength * kMaxEntryPathLength;
// A line keeps the mark, the longest file URL and its CR; anything longer is refused.
constexpr size_t kKeptLineBytes = kLongestFileUrl + kUtf8Mark.size() + 1;

// text in the user's code page as a line of that kind; refused when it does not fit an entry's path.
ImportLine InCodePage(ImportLineKind kind, std::string_view text) {
  if (text.size() > kMaxEntryPathLength) return {ImportLineKind::kRefused, {}, {}};
  // A line that is not UTF-8 was written in Windows-1252, as earlier lists and players wrote them.
  ImportLine line{kind, platform::StoredTextToAnsi(text), {}};
  // Read as Windows-1252 its letters may take more bytes: a line must still fit an entry's path.
  if (line.text.size() > kMaxEntryPathLength) return {ImportLineKind::kRefused, {}, {}};
  if (line.text != text) line.written = text;
  return line;
}

// A file URL of this machine names an absolute path, read as a path line: "file:///x",
// "file://localhost/x" and "file:/x" all name "/x". Another host, a bad escape or an escaped NUL
// names no file here. Nothing when the line is no file URL ("file:x" stays a relative path).
std::optional<ImportLine> ReadFileUrl(std::string_view line) {
  if (!platform::StartsWithIgnoringAsciiCase(line, kFileScheme)) return std::nullopt;
  std::string_view path = line.substr(kFileScheme.size());
  if (!path.starts_with('/')) return std::nullopt;
  if (path.starts_with(kAuthorityMark)) {
    path.remove_prefix(kAuthorityMark.size());
    const size_t pathStart = path.find('/');
    const std::string_view host = path.substr(0, pathStart);
    const bool here = host.empty() || platform::EqualsIgnoringAsciiCase(host, kLocalHost);
    if (pathStart == std::string_view::npos || !here) return InCodePage(ImportLineKind::kBadFileUrl, line);
    path.remove_prefix(pathStart);
  }
  const std::optional<std::string> decoded = foundation::PercentDecodeStrict(path);
  if (!decoded || decoded->find('\0') != std::string::npos) return InCodePage(ImportLineKind::kBadFileUrl, line);
  return InCodePage(ImportLineKind::kPath, *decoded);
}

// A whole line, its ending removed.
ImportLine ReadLine(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return {ImportLineKind::kRefused, {}, {}};
  if (line.empty()) return {ImportLineKind::kEmpty, {}, {}};
  if (line.front() == '#') return InCodePage(ImportLineKind::kComment, line);
  if (std::optional<ImportLine> fileUrl = ReadFileUrl(line)) return std::move(*fileUrl);
  return InCodePage(IsLocator(line) ? ImportLineKind::kLocator : ImportLineKind::kPath, line);
}

}  // namespace

bool ImportLineReader::Feed(std::string_view bytes, const Sink& sink) {
  if (m_stopped) return false;
  if (m_encoding == Encoding::kUndecided) {
    const size_t taken = std::min(bytes.size(), kUtf16MarkSize - m_head.size());
    m_head.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (m_head.size() < kUtf16MarkSize) return true;
    if (m_head == kUtf16LittleMark || m_head == kUtf16BigMark) {
      m_encoding = m_head == kUtf16LittleMark ? Encoding::kUtf16Little : Encoding::kUtf16Big;
    } else {
      m_encoding = Encoding::kBytes;
      const std::string head = std::move(m_head);
      if (!FeedText(head, sink)) return false;
    }
    m_head.clear();
  }
  if (m_encoding == Encoding::kBytes) return FeedText(bytes, sink);
  return FeedText(DecodeUtf16(bytes), sink);
}

std::string ImportLineReader::DecodeUtf16(std::string_view bytes) {
  std::u16string units;
  if (m_highSurrogate != 0) units += static_cast<char16_t>(m_highSurrogate);
  m_highSurrogate = 0;
  std::string pending = std::move(m_oddByte);
  pending.append(bytes);
  m_oddByte.clear();
  size_t at = 0;
  for (; at + 1 < pending.size(); at += 2) {
    const auto first = static_cast<uint8_t>(pending[at]);
    const auto second = static_cast<uint8_t>(pending[at + 1]);
    units += static_cast<char16_t>(m_encoding == Encoding::kUtf16Little ? first | (second << 8) : (first << 8) | second);
  }
  if (at < pending.size()) m_oddByte = pending.substr(at);
  // A pair's first half waits for its second, which the next bytes may bring.
  if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00) {
    m_highSurrogate = units.back();
    units.pop_back();
  }
  return platform::WideToUtf8(units);
}

bool ImportLineReader::FeedText(std::string_view bytes, const Sink& sink) {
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
  // A file shorter than a mark is text like any other.
  if (m_encoding == Encoding::kUndecided) {
    m_encoding = Encoding::kBytes;
    const std::string head = std::move(m_head);
    if (!FeedText(head, sink)) return false;
  }
  if (m_highSurrogate != 0 || !m_oddByte.empty()) {
    m_highSurrogate = 0;
    m_oddByte.clear();
    if (!FeedText(EncodedReplacement(), sink)) return false;
  }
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
  // A line longer than the longest kept was cut: it cannot fit an entry.
  const ImportLine result = length == line.size() ? ReadLine(line) : ImportLine{ImportLineKind::kRefused, {}, {}};
  m_line.clear();
  m_lineLength = 0;
  return sink(result);
}

std::vector<std::string> ImportLinePaths(std::string_view line, std::string_view listFolder) {
  std::vector<std::string> paths{platform::PlainPath(line, listFolder)};
  if (line.find('\\') != std::string_view::npos) {
    std::string windows(line);
    std::replace(windows.begin(), windows.end(), '\\', '/');
    paths.push_back(platform::PlainPath(windows, listFolder));
  }
  return paths;
}

bool IsM3uListName(std::string_view path) {
  return platform::EndsWithIgnoringAsciiCase(path, ".m3u") || platform::EndsWithIgnoringAsciiCase(path, ".m3u8");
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

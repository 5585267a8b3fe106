#include "media/launch_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/percent_encode.h"
#include "foundation/url_scheme.h"
#include "foundation/user_texts.h"
#include "media/stream_locator.h"
#include "media/text_field.h"
#include "platform/positional_read.h"
#include "platform/safe_files.h"

namespace media {

// Reads a text file the way the document's writers expect: line by line, "\r\n" read as "\n",
// a line longer than CLaunchFile::kMaxLine handed out in pieces.
class LinkLineReader {
 public:
  explicit LinkLineReader(FILE* file) : m_file(file) {}

  // The next line (with its "\n" when it had one), or nothing at the end of the file.
  std::optional<std::string> Next() {
    std::string line;
    while (line.size() < CLaunchFile::kMaxLine) {
      int c = std::getc(m_file);
      if (c == EOF) break;
      if (c == '\r') {
        const int following = std::getc(m_file);
        if (following == '\n') {
          c = '\n';
        } else if (following != EOF) {
          std::ungetc(following, m_file);
        }
      }
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    if (line.empty()) return std::nullopt;
    return line;
  }

 private:
  FILE* m_file;
};

namespace {

constexpr std::string_view kVersionTag = "<qvvl version";

bool Contains(std::string_view line, std::string_view tag) { return line.find(tag) != std::string_view::npos; }

std::string_view WithoutLineEnd(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

// A locator as a document holds it, without the line end its editor saved (LF, CR LF, a lone CR)
// and the blanks around it: none of those is part of what the server is asked for.
std::string_view TrimmedLocator(std::string_view text) {
  constexpr std::string_view kAround = " \t\r\n";
  const size_t first = text.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kAround) - first + 1);
}

// The text between the first open tag and the first close tag after it.
std::optional<std::string_view> TextBetween(std::string_view text, std::string_view open, std::string_view close) {
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t from = start + open.size();
  const size_t end = text.find(close, from);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(from, end - from);
}

// True for a version line that reads 1.0: after the first double quote, cut at the first ">",
// the text splits at "." into "1" and, up to the next double quote, "0".
bool IsSupportedVersionLine(std::string_view line) {
  if (!Contains(line, kVersionTag)) return false;
  const size_t quote = line.find('"');
  if (quote == std::string_view::npos) return false;
  std::string_view version = line.substr(quote + 1);
  version = version.substr(0, version.find('>'));
  const size_t dot = version.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view minor = version.substr(dot + 1);
  minor = minor.substr(0, minor.find('"'));
  return version.substr(0, dot) == foundation::LoadUserText(foundation::kIdsLinkMajorVersion) &&
         minor == foundation::LoadUserText(foundation::kIdsLinkMinorVersion);
}

template <size_t N>
void SetTagField(char (&field)[N], std::string_view text, std::string_view open, std::string_view close) {
  if (std::optional<std::string_view> value = TextBetween(text, open, close)) SetFieldText(field, *value);
}

template <size_t N>
void SetLocatorField(char (&field)[N], std::string_view text, std::string_view open, std::string_view close) {
  if (std::optional<std::string_view> value = TextBetween(text, open, close)) SetFieldText(field, TrimmedLocator(*value));
}

int32_t TagNumber(std::string_view text, std::string_view open, std::string_view close) {
  std::optional<std::string_view> value = TextBetween(text, open, close);
  if (!value) return 0;
  return static_cast<int32_t>(std::strtol(std::string(*value).c_str(), nullptr, 10));
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (const std::optional<char> byte = foundation::PercentEscapeAt(text, i)) {
      out.push_back(*byte);
      i += foundation::kPercentEscapeLength - 1;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool CLaunchFile::Read(const std::string& path) {
  *this = CLaunchFile();
  // A document opened from the user's folders: a FIFO or device is refused, never waited for.
  const int fd = platform::OpenRegularFileForReading(path);
  if (fd < 0) return false;
  FILE* file = platform::StreamFromDescriptor(fd, "rb");
  if (file == nullptr) return false;
  LinkLineReader reader(file);

  std::optional<std::string> first = reader.Next();
  const std::string firstLocator = first ? std::string(TrimmedLocator(*first)) : std::string();
  if (!first || foundation::GetUrlScheme(firstLocator) == foundation::kSchemeNone) {
    std::fclose(file);
    return false;
  }
  m_firstLine = firstLocator;
  m_firstLineScheme = foundation::GetUrlScheme(firstLocator);

  std::optional<std::string> line = reader.Next();
  if (!line) {
    m_singleLocator = true;
    m_trackCount = 1;
    std::fclose(file);
    return true;
  }
  m_path = path;
  while (line && !IsSupportedVersionLine(*line)) line = reader.Next();
  if (line) {
    m_trackCount = 0;
    ClassifyLines(reader);
  }
  std::fclose(file);
  return line.has_value();
}

void CLaunchFile::ClassifyLines(LinkLineReader& reader) {
  bool inTrack = false;
  std::string pendingProxy;
  while (std::optional<std::string> next = reader.Next()) {
    const std::string& line = *next;
    if (Contains(line, "<track>")) {
      ++m_trackCount;
      m_trackTexts.resize(static_cast<size_t>(m_trackCount));
      inTrack = true;
    } else if (Contains(line, "<!--")) {
    } else if (Contains(line, "</track>")) {
      // An end tag without an open track has nothing to close.
      if (inTrack) m_trackTexts.back() += pendingProxy;
      inTrack = false;
    } else if (Contains(line, "<tracklist>")) {
    } else if (Contains(line, "<error_url>")) {
      m_errorLine = line;
      m_trackCount = 1;
      return;
    } else if (Contains(line, "</qvvl>") || Contains(line, "</tracklist>")) {
      return;
    } else if (!inTrack && Contains(line, "<title>")) {
      if (std::optional<std::string_view> title = TextBetween(line, "<title>", "</title>")) m_title = PercentDecode(*title);
    } else if (Contains(line, "<merchant>")) {
      constexpr std::string_view kMerchantTag = "<merchant>";
      const std::string_view after = std::string_view(line).substr(line.find(kMerchantTag) + kMerchantTag.size());
      m_merchant = std::string(WithoutLineEnd(after.substr(0, after.find("</merchant>"))));
    } else if (Contains(line, "<proxy>")) {
      pendingProxy = line;
    } else if (inTrack) {
      m_trackTexts.back() += line;
    }
  }
}

int CLaunchFile::ReadTrack(int index, LaunchTrack& track) const {
  std::memset(&track, 0, sizeof(track));
  if (m_singleLocator) {
    SetFieldText(track.url, m_firstLine);
    return 1;
  }
  if (!m_errorLine.empty()) {
    SetLocatorField(track.url, m_errorLine, "<error_url>", "</error_url>");
    return 1;
  }
  if (index < 0 || static_cast<size_t>(index) >= m_trackTexts.size()) return 1;
  const std::string_view text = m_trackTexts[static_cast<size_t>(index)];
  SetLocatorField(track.url, text, "<url>", "</url>");
  SetLocatorField(track.proxy, text, "<proxy>", "</proxy>");
  SetTagField(track.title, text, "<title>", "</title>");
  SetTagField(track.artist, text, "<artist>", "</artist>");
  SetTagField(track.album, text, "<album>", "</album>");
  SetTagField(track.action, text, "<action>", "</action>");
  track.duration = TagNumber(text, "<duration>", "</duration>");
  track.size = TagNumber(text, "<size>", "</size>");
  SetFieldText(track.genre, "0");

  if (track.proxy[0] != '\0') {
    // The proxy and the track's own server become one proxied locator of the same kind.
    size_t prefix = 0;
    const int scheme = foundation::GetUrlScheme(track.url, &prefix);
    std::string locator = scheme == foundation::kSchemeDownload ? "d" : "";
    locator.append(track.proxy).append("</proxy>");
    StreamLocator parts;
    if ((scheme == foundation::kSchemeStream || scheme == foundation::kSchemeDownload) &&
        ParseStreamLocator(std::string_view(track.url).substr(prefix), scheme == foundation::kSchemeDownload, parts) == 1) {
      locator.append(parts.host).append(":").append(std::to_string(parts.port)).append("|");
      locator.append(std::to_string(parts.media_number)).append("|").append(parts.media_name);
    }
    SetFieldText(track.proxy, locator);
  }
  return 1;
}

void CLaunchFile::Wipe() {
  if (m_path.empty()) return;
  // Only the document's own file is overwritten, never what a link at its name points to.
  FILE* file = platform::OpenStreamForWriting(m_path, platform::WriteOpen::kExisting, "r+b");
  if (file == nullptr) return;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    std::rewind(file);
    static const char kZeros[4096] = {};
    for (long left = length; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<long>(left, sizeof(kZeros)));
      if (std::fwrite(kZeros, 1, n, file) != n) break;
      left -= static_cast<long>(n);
    }
  }
  std::fclose(file);
  file = platform::OpenStreamForWriting(m_path, platform::WriteOpen::kCreateOrTruncate, "wb");
  if (file != nullptr) std::fclose(file);
}

}  // namespace media

#include "media/stream_locator.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/ascii_case.h"

namespace media {
namespace {

// The port recorded for the proxy host when its part names none.
constexpr uint32_t kDefaultProxyPort = 80;

// A non-empty run of decimal digits that fits 32 bits.
std::optional<uint32_t> ParseDecimal(std::string_view digits) {
  // Any non-digit, a sign or space included, rejects the run. Checking after each digit keeps the
  // 64-bit value from overflowing: "4294967296" fails at its last digit.
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Copies text into a NUL-terminated field; false when it does not fit or holds a NUL, which
// would make the field's text disagree with its stored length.
template <size_t N>
bool CopyField(char (&field)[N], std::string_view text) {
  if (text.size() >= N || text.find('\0') != std::string_view::npos) return false;
  std::copy_n(text.data(), text.size(), field);  // an empty view may hold no buffer
  field[text.size()] = '\0';
  return true;
}

// The text up to the first of the stop characters, and the rest after that character.
bool SplitAt(std::string_view text, char stop, std::string_view& head, std::string_view& rest) {
  // Only the first stop character splits, so later ones stay in rest: "a:b:c" split at ':' gives
  // "a" and "b:c".
  const size_t at = text.find(stop);
  if (at == std::string_view::npos) return false;
  head = text.substr(0, at);
  rest = text.substr(at + 1);
  return true;
}

// With no CR or LF, find gives npos and the whole text is kept.
std::string_view CutAtLineEnd(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

int ParseStreamLocator(std::string_view text, bool download, StreamLocator& record) {
  std::memset(&record, 0, sizeof(record));
  std::string_view host, port, number, rest;
  // Both the host and what follows its colon must be non-empty. For example, "srv:8000/12/song"
  // gives host "srv", port 8000, number 12 and name "song".
  if (!SplitAt(text, ':', host, rest) || host.empty() || rest.empty()) return 0;
  if (!CopyField(record.host, host)) return 0;
  if (!SplitAt(rest, '/', port, rest)) return 0;
  const std::optional<uint32_t> portValue = ParseDecimal(port);
  if (!portValue) return 0;
  if (!SplitAt(rest, '/', number, rest)) return 0;
  const std::optional<uint32_t> numberValue = ParseDecimal(number);
  if (!numberValue) return 0;
  std::string_view name = CutAtLineEnd(rest);
  // In download mode the name ends at its first slash: "song/part" becomes "song".
  if (download) name = name.substr(0, name.find('/'));
  if (name.empty() || !CopyField(record.media_name, name)) return 0;
  record.port = *portValue;
  record.media_number = *numberValue;
  record.media_name_length = static_cast<uint32_t>(name.size());
  return 1;
}

int ParseProxiedStreamLocator(std::string_view text, bool download, StreamLocator& record) {
  std::memset(&record, 0, sizeof(record));
  const std::string_view prefix = download ? "dhttp://" : "http://";
  if (!platform::StartsWithIgnoringAsciiCase(text, prefix)) return 0;
  const std::string_view afterPrefix = text.substr(prefix.size());

  constexpr std::string_view kProxyEnd = "</proxy>";
  const size_t proxyEnd = afterPrefix.find(kProxyEnd);
  if (proxyEnd == std::string_view::npos) return 0;

  // The URL asked of the proxy always names its port, 80 when the locator gives none.
  const std::string_view proxyPart = afterPrefix.substr(0, proxyEnd);
  const std::string_view proxyHostPart = proxyPart.substr(0, proxyPart.find('/'));
  std::string proxyUrl = "http://";
  if (proxyHostPart.find(':') != std::string_view::npos) {
    proxyUrl.append(proxyPart);
  } else {
    proxyUrl.append(proxyHostPart).append(":80").append(proxyPart.substr(proxyHostPart.size()));
  }
  if (!CopyField(record.proxy_url, proxyUrl)) return 0;

  // The host and optional port come from the text before the first slash after the prefix, and
  // that text must not be empty.
  const size_t slash = afterPrefix.find('/');
  if (slash == std::string_view::npos || slash == 0) return 0;
  const std::string_view hostAndPort = afterPrefix.substr(0, slash);
  const size_t colon = hostAndPort.find(':');
  const std::string_view host = hostAndPort.substr(0, colon);
  if (host.empty() || !CopyField(record.host, host)) return 0;
  if (colon == std::string_view::npos) {
    record.port = kDefaultProxyPort;
  } else {
    const std::optional<uint32_t> port = ParseDecimal(hostAndPort.substr(colon + 1));
    if (!port) return 0;
    record.port = *port;
  }

  // After </proxy> come the server host, its port, the media number and the name, split by ':'
  // then '|' and '|', as in "srv:554|7|clip".
  std::string_view serverHost, serverPort, number, rest = afterPrefix.substr(proxyEnd + kProxyEnd.size());
  if (!SplitAt(rest, ':', serverHost, rest) || serverHost.empty() || !CopyField(record.server_host, serverHost)) return 0;
  if (!SplitAt(rest, '|', serverPort, rest)) return 0;
  const std::optional<uint32_t> serverPortValue = ParseDecimal(serverPort);
  if (!serverPortValue) return 0;
  if (!SplitAt(rest, '|', number, rest)) return 0;
  const std::optional<uint32_t> numberValue = ParseDecimal(number);
  if (!numberValue) return 0;
  const std::string_view name = CutAtLineEnd(rest);
  if (name.empty() || !CopyField(record.media_name, name)) return 0;
  record.server_port = *serverPortValue;
  record.media_number = *numberValue;
  record.media_name_length = static_cast<uint32_t>(name.size());
  return 1;
}

}  // namespace media

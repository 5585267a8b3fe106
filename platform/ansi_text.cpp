#include "platform/ansi_text.h"

#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/code_page.h"
#include "platform/locale.h"

namespace platform {

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

bool IsAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// Text the code page rejects as a whole: one or two bytes at a time, a byte that starts nothing
// kept as the character of its number, so that no byte is lost.
std::u16string AnsiToWidePiecewise(std::string_view text, unsigned codePage) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      out += static_cast<char16_t>(text[i++]);
      continue;
    }
    bool done = false;
    for (size_t length = 1; length <= 2 && i + length <= text.size() && !done; ++length) {
      if (std::optional<std::u16string> piece = CodePageToWide(text.substr(i, length), codePage); piece && !piece->empty()) {
        out += *piece;
        i += length;
        done = true;
      }
    }
    if (!done) out += static_cast<char16_t>(static_cast<uint8_t>(text[i++]));
  }
  return out;
}

// The lead bytes of the code page, worked out once per thread and code page.
const std::bitset<256>& LeadBytes(unsigned codePage) {
  thread_local unsigned made = 0;
  thread_local std::bitset<256> leads;
  if (made != codePage) {
    leads.reset();
    for (unsigned b = 0x80; b <= 0xFF; ++b) leads[b] = IsLeadByte(codePage, static_cast<char>(b));
    made = codePage;
  }
  return leads;
}

// Bytes of the well-formed UTF-8 character at text[at]; 1 for a byte that starts none.
size_t Utf8CharLength(std::string_view text, size_t at) {
  const auto byte = static_cast<uint8_t>(text[at]);
  const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size() || !IsValidUtf8(text.substr(at, length))) return 1;
  return length;
}

// UTF-16 to UTF-8, a lone surrogate (no character) becoming '?'.
std::string WideToUtf8Checked(std::u16string_view text) {
  std::u16string whole(text);
  for (size_t i = 0; i < whole.size(); ++i) {
    const bool high = whole[i] >= 0xD800 && whole[i] <= 0xDBFF;
    const bool low = whole[i] >= 0xDC00 && whole[i] <= 0xDFFF;
    if (high && i + 1 < whole.size() && whole[i + 1] >= 0xDC00 && whole[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      whole[i] = u'?';
    }
  }
  return WideToUtf8(whole);
}

std::string WesternToUtf8(std::string_view text) {
  return SingleByteToUtf8(text, kWesternCodePage).value_or(std::string(text));
}

}  // namespace

size_t AnsiCharLength(std::string_view text, size_t at) {
  const auto byte = static_cast<uint8_t>(text[at]);
  if (byte < 0x80 || at + 1 >= text.size()) return 1;
  const unsigned codePage = GetAnsiCodePage();
  if (codePage == kUtf8CodePage) return Utf8CharLength(text, at);
  return LeadBytes(codePage)[byte] ? 2 : 1;
}

size_t AnsiCharCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += AnsiCharLength(text, at)) ++count;
  return count;
}

size_t AnsiCutLength(std::string_view text, size_t limit) {
  if (limit >= text.size()) return text.size();
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = at + AnsiCharLength(text, at);
    if (next > limit) break;
    at = next;
  }
  return at;
}

std::u16string AnsiToWide(std::string_view text) {
  if (IsAscii(text)) return std::u16string(text.begin(), text.end());
  const unsigned codePage = GetAnsiCodePage();
  if (codePage == kUtf8CodePage) {
    if (std::optional<std::u16string> wide = Utf8ToWide(text)) return *wide;
    return *Utf8ToWide(WesternToUtf8(text));  // an earlier build's text
  }
  if (std::optional<std::u16string> wide = CodePageToWide(text, codePage)) return *wide;
  return AnsiToWidePiecewise(text, codePage);
}

std::string WideToAnsi(std::u16string_view text) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (GetAnsiCodePage() == kUtf8CodePage) return WideToUtf8Checked(text);
  if (std::optional<std::string> ansi = WideToCodePage(text, GetAnsiCodePage(), '?', true)) return *ansi;
  std::string out;  // a code page iconv lacks: Latin-1, the rest unknown
  for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

std::string AnsiToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  if (GetAnsiCodePage() == kUtf8CodePage) return IsValidUtf8(text) ? std::string(text) : WesternToUtf8(text);
  return WideToUtf8(AnsiToWide(text));
}

std::string Utf8ToAnsi(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  if (GetAnsiCodePage() == kUtf8CodePage) return std::string(text);
  if (std::optional<std::u16string> wide = Utf8ToWide(text)) return WideToAnsi(*wide);
  return std::string(text);
}

}  // namespace platform

namespace platform {

std::string StoredTextToAnsi(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  if (GetAnsiCodePage() == kUtf8CodePage) return IsValidUtf8(text) ? std::string(text) : WesternToUtf8(text);
  // Under a legacy page, well-formed UTF-8 was stored by a run under a UTF-8 locale.
  return IsValidUtf8(text) ? Utf8ToAnsi(text) : std::string(text);
}

std::string AnsiToStoredText(std::string_view text) {
  return GetAnsiCodePage() == kUtf8CodePage ? std::string(text) : AnsiToUtf8(text);
}

bool StoredTextReadsWhole(std::string_view text) {
  if (IsAscii(text) || GetAnsiCodePage() == kUtf8CodePage || !IsValidUtf8(text)) return true;
  return AnsiToUtf8(Utf8ToAnsi(text)) == text;
}

bool IsRepresentableFileName(std::string_view name) { return FileSystemPath(PathFromFileSystem(name)) == name; }

}  // namespace platform

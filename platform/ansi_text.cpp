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

}  // namespace

size_t AnsiCharLength(std::string_view text, size_t at) {
  const auto byte = static_cast<uint8_t>(text[at]);
  if (byte < 0x80 || at + 1 >= text.size()) return 1;
  return LeadBytes(GetAnsiCodePage())[byte] ? 2 : 1;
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
  if (std::optional<std::u16string> wide = CodePageToWide(text, codePage)) return *wide;
  return AnsiToWidePiecewise(text, codePage);
}

std::string WideToAnsi(std::u16string_view text) {
  if (IsAscii(text)) return std::string(text.begin(), text.end());
  if (std::optional<std::string> ansi = WideToCodePage(text, GetAnsiCodePage(), '?', true)) return *ansi;
  std::string out;  // a code page iconv lacks: Latin-1, the rest unknown
  for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

std::string AnsiToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return WideToUtf8(AnsiToWide(text));
}

std::string Utf8ToAnsi(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  if (std::optional<std::u16string> wide = Utf8ToWide(text)) return WideToAnsi(*wide);
  return std::string(text);
}

}  // namespace platform

#pragma once
// Windows code pages by number (1252, 932, ...), converted through iconv. The player keeps its
// texts in the user's ANSI code page, as the design did; these functions move texts between a
// code page, UTF-16 and UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page of UTF-8, the user's code page in a UTF-8 locale.
inline constexpr unsigned kUtf8CodePage = 65001;
// The code page of texts that earlier builds stored and of a locale that names no character set.
inline constexpr unsigned kWesternCodePage = 1252;

// Bytes per character at most: 4 for UTF-8, 2 for the double-byte code pages (932, 936, 949,
// 950, and the iconv-known others), 1 for single-byte ones; nothing for a code page iconv does
// not know.
std::optional<unsigned> GetCodePageMaxCharSize(unsigned codePage);

// True when the byte alone starts a character of two bytes in the code page.
bool IsLeadByte(unsigned codePage, char byte);

// UTF-16 to the code page. A character the code page cannot hold becomes defaultChar; with
// keepUndefinedBytes, U+0080 to U+00FF become the byte of that number where the code page leaves
// the byte undefined (the way back of SingleByteToUtf8). Nothing when the code page is unknown.
std::optional<std::string> WideToCodePage(std::u16string_view text, unsigned codePage, char defaultChar = '?',
                                          bool keepUndefinedBytes = false);
// The code page's text to UTF-16. Nothing when the code page is unknown or the text invalid.
std::optional<std::u16string> CodePageToWide(std::string_view text, unsigned codePage);

// A single-byte code page's text to UTF-8. A byte the code page leaves undefined (in 1252:
// 81, 8D, 8F, 90, 9D) becomes the character of the same number (U+0081 ...), so that no byte is
// lost. Nothing when the code page is unknown or not single-byte.
std::optional<std::string> SingleByteToUtf8(std::string_view text, unsigned codePage);

// UTF-16 to UTF-8 (pairs of surrogates joined); and well-formed UTF-8 to UTF-16, nothing when
// it is not well-formed.
std::string WideToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToWide(std::string_view text);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace platform

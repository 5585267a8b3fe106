#pragma once
// Percent escapes ("%XX", one byte as two hexadecimal digits). Text put into the query of an
// address: every byte but the unreserved letters, digits and "-", "_", ".", "~" becomes "%XX"
// (upper-case hex), so that no "&", "=", "#", blank or separator of the text changes what the
// address asks. Text read from an address: each escape becomes its byte.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// The bytes of one escape: '%' and two digits.
inline constexpr size_t kPercentEscapeLength = 3;

std::string PercentEncode(const std::string& text);

// The byte of the escape that begins at text[at]; nothing when no escape begins there.
std::optional<char> PercentEscapeAt(std::string_view text, size_t at);

// text with every escape as its byte, decoded once ("%2541" is "%41"); nothing when a '%' begins
// no escape ("%G1", a '%' at the end).
std::optional<std::string> PercentDecodeStrict(std::string_view text);

}  // namespace foundation

#pragma once
// Comparison of display texts as the organizer's lists sort them: without regard to letter case,
// to full-width and half-width forms and to accents and other non-spacing marks, in every script
// (é, ά, ё, ệ sort as e, α, е, e); letters drawn with their mark (Æ, Ø, Đ, Ł, ß) sort as the
// letters they are written with (AE, O, D, L, SS). Folded characters then compare by their code
// points, but that punctuation, symbols and spaces come before every digit and letter ("[Live]"
// and "_intro" before "10 Years" and "apple"), and that Cyrillic letters take their alphabets'
// order (Ґ after Г, Є after Е, І and Ї after И, Ђ after Д). The table of folds, symbols and
// places is platform/collation_table.h, generated from Unicode's data.
// A text is in the ANSI code page (platform/ansi_text.h): under UTF-8 a text that is not
// well-formed UTF-8 is an earlier build's Windows-1252.
//
// A sort key is computed once per text, so that a sort of n rows folds n texts rather than
// 2 n log n of them; keys compare with their own operator<.
#include <string>
#include <string_view>

namespace platform {

using CollationKey = std::u32string;

CollationKey MakeCollationKey(std::string_view text);
// -1, 0 or 1.
int CompareCollated(std::string_view a, std::string_view b);
int CompareCollationKeys(const CollationKey& a, const CollationKey& b);

}  // namespace platform

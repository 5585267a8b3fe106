#pragma once
// Comparison of display texts as the organizer's lists sort them: without regard to letter case,
// to full-width forms and to accents and other non-spacing marks. Folded characters then compare
// by their code points. A text is read as UTF-8 when it is well-formed UTF-8, else as the ANSI
// code page (texts of older lists).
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

#pragma once
// The user's and the system's locale as Windows numbered them, taken from the environment's
// POSIX locale names: the user locale from LC_ALL, else LC_CTYPE, else LANG; the system locale
// from LANG. "C", "POSIX" and an unset locale count as US English. The codeset does not choose
// the locale; it chooses the ANSI code page when it is UTF-8.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using LocaleId = uint32_t;

inline constexpr unsigned kLocaleDefaultAnsiCodePage = 0x1004;  // locale information type
inline constexpr unsigned kDefaultCharset = 1;                   // the GDI "default" character set

// 0 for a locale name the table does not know.
LocaleId LocaleIdFromName(const std::string& posixName);
LocaleId GetUserDefaultLocaleId();
LocaleId GetSystemDefaultLocaleId();
// The user's code page: UTF-8 (65001) when the character-set locale (LC_ALL, else LC_CTYPE,
// else LANG) names UTF-8 or only ASCII ("C", "POSIX", none); otherwise the system locale's ANSI
// code page, 1252 when that is unknown or has none.
unsigned GetAnsiCodePage();
// Locale information as decimal text; only kLocaleDefaultAnsiCodePage is known ("0" for a
// locale without an ANSI code page). Nothing for an unknown locale or type.
std::optional<std::string> GetLocaleInfoText(LocaleId locale, unsigned type);
// The GDI character set of a code page; nothing for a code page without one.
std::optional<unsigned> CharsetFromCodePage(unsigned codePage);

}  // namespace platform

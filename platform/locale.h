#pragma once
// The user's and the system's locale as Windows numbered them, taken from the environment's
// POSIX locale names: the user locale from LC_ALL, else LC_CTYPE, else LANG; the system locale
// from LANG. "C", "POSIX" and an unset locale count as US English. Codesets such as ".UTF-8"
// do not matter: the ANSI code page is the one Windows gives the locale's language and region.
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
// The system locale's ANSI code page; 1252 when the system locale is unknown.
unsigned GetAnsiCodePage();
// Locale information as decimal text; only kLocaleDefaultAnsiCodePage is known ("0" for a
// locale without an ANSI code page). Nothing for an unknown locale or type.
std::optional<std::string> GetLocaleInfoText(LocaleId locale, unsigned type);
// The GDI character set of a code page; nothing for a code page without one.
std::optional<unsigned> CharsetFromCodePage(unsigned codePage);

}  // namespace platform

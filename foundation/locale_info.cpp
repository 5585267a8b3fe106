/*
 * Reads the user and system locale, the ANSI code page and the user locale's default code page
 * once at construction, and derives a character set for each code page. Later calls only return
 * these stored values.
 */
#include "foundation/locale_info.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/locale.h"

namespace foundation {
namespace {

constexpr size_t kMaxCodePageDigits = 9;

// A code page the platform maps to no character set gets the platform default.
uint32_t CharsetOf(uint32_t codePage) { return platform::CharsetFromCodePage(codePage).value_or(platform::kDefaultCharset); }

// The locale's default ANSI code page as its decimal text gives it; 0 when unreadable.
uint32_t ReadDefaultCodePage(platform::LocaleId locale) {
  const std::optional<std::string> text = platform::GetLocaleInfoText(locale, platform::kLocaleDefaultAnsiCodePage);
  if (!text) return 0;
  // At most nine digits are read, so the number fits uint32_t; text that does not begin with
  // digits gives 0 through strtoul.
  return static_cast<uint32_t>(std::strtoul(text->substr(0, kMaxCodePageDigits).c_str(), nullptr, 10));
}

}  // namespace

// Members initialise in declaration order, which puts the locale before its code page and each
// code page before its character set, as these initialisers need.
CLocaleInfo::CLocaleInfo()
    : m_userLocale(platform::GetUserDefaultLocaleId()),
      m_systemLocale(platform::GetSystemDefaultLocaleId()),
      m_ansiCodePage(platform::GetAnsiCodePage()),
      m_userCodePage(ReadDefaultCodePage(m_userLocale)),
      m_ansiCharset(CharsetOf(m_ansiCodePage)),
      m_userCharset(CharsetOf(m_userCodePage)) {}

// Looks only at the ANSI code page; the user's code page plays no part.
bool CLocaleInfo::IsSingleByteCodePage() const {
  switch (m_ansiCodePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
      return false;
    default:
      return true;
  }
}

}  // namespace foundation

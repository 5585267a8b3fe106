/*
 * Converts between code-page text and QString through UTF-16, the form QString holds, using the
 * platform's code-page conversions.
 */
#include "framework/qt_text.h"

#include "platform/ansi_text.h"

namespace framework {

QString ToQString(std::string_view ansi) {
  const std::u16string wide = platform::AnsiToWide(ansi);
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

std::string FromQString(const QString& text) {
  return platform::WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

}  // namespace framework

#include "platform/locale.h"

#include <cstdlib>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/code_page.h"

namespace platform {
namespace {

struct LocaleRow {
  const char* name;  // language_REGION
  LocaleId id;
  unsigned ansiCodePage;  // 0: the locale has none
};

// Windows locale identifiers and their default ANSI code pages.
constexpr LocaleRow kLocales[] = {
    {"en_US", 0x0409, 1252}, {"en_GB", 0x0809, 1252}, {"en_AU", 0x0C09, 1252}, {"en_CA", 0x1009, 1252},
    {"de_DE", 0x0407, 1252}, {"de_AT", 0x0C07, 1252}, {"de_CH", 0x0807, 1252}, {"fr_FR", 0x040C, 1252},
    {"fr_CA", 0x0C0C, 1252}, {"fr_BE", 0x080C, 1252}, {"es_ES", 0x0C0A, 1252}, {"es_MX", 0x080A, 1252},
    {"it_IT", 0x0410, 1252}, {"nl_NL", 0x0413, 1252}, {"nl_BE", 0x0813, 1252}, {"pt_BR", 0x0416, 1252},
    {"pt_PT", 0x0816, 1252}, {"sv_SE", 0x041D, 1252}, {"da_DK", 0x0406, 1252}, {"nb_NO", 0x0414, 1252},
    {"fi_FI", 0x040B, 1252}, {"is_IS", 0x040F, 1252}, {"ca_ES", 0x0403, 1252}, {"ja_JP", 0x0411, 932},
    {"zh_CN", 0x0804, 936},  {"zh_SG", 0x1004, 936},  {"zh_TW", 0x0404, 950},  {"zh_HK", 0x0C04, 950},
    {"ko_KR", 0x0412, 949},  {"th_TH", 0x041E, 874},  {"ru_RU", 0x0419, 1251}, {"uk_UA", 0x0422, 1251},
    {"bg_BG", 0x0402, 1251}, {"pl_PL", 0x0415, 1250}, {"cs_CZ", 0x0405, 1250}, {"sk_SK", 0x041B, 1250},
    {"hu_HU", 0x040E, 1250}, {"sl_SI", 0x0424, 1250}, {"hr_HR", 0x041A, 1250}, {"ro_RO", 0x0418, 1250},
    {"el_GR", 0x0408, 1253}, {"tr_TR", 0x041F, 1254}, {"he_IL", 0x040D, 1255}, {"ar_SA", 0x0401, 1256},
    {"ar_EG", 0x0C01, 1256}, {"lt_LT", 0x0427, 1257}, {"lv_LV", 0x0426, 1257}, {"et_EE", 0x0425, 1257},
    {"vi_VN", 0x042A, 1258}, {"hi_IN", 0x0439, 0},
};

constexpr LocaleId kUsEnglish = 0x0409;

struct CharsetRow {
  unsigned codePage;
  unsigned charset;
};

// GDI character sets of the ANSI and OEM double-byte code pages.
constexpr CharsetRow kCharsets[] = {
    {1252, 0}, {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186},
    {1258, 163}, {874, 222}, {932, 128}, {936, 134}, {949, 129}, {950, 136}, {1361, 130},
};

const LocaleRow* FindLocale(LocaleId id) {
  for (const LocaleRow& row : kLocales) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The locale that chooses the character set: LC_ALL, else LC_CTYPE, else LANG.
std::string CharacterSetLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = EnvOrEmpty(name);
    if (!value.empty()) return value;
  }
  return {};
}

// A name of the UTF-8 codeset alone ("UTF-8", "utf8"), as an ssh login from some systems sets
// LC_CTYPE: the C library takes it for the C locale, whose texts UTF-8 holds.
bool IsUtf8CodesetAlone(const std::string& posixName) {
  std::string codeset;
  for (char c : posixName.substr(0, posixName.find('@'))) {
    if (c != '-' && c != '_') codeset += ToLowerAscii(c);
  }
  return codeset == "utf8";
}

// True for "language_REGION.UTF-8@modifier" and its spellings ("utf8", "UTF8", "utf-8"), and for
// the codeset's name alone.
bool NamesUtf8(const std::string& posixName) {
  const size_t dot = posixName.find('.');
  return IsUtf8CodesetAlone(dot == std::string::npos ? posixName : posixName.substr(dot + 1));
}

}  // namespace

LocaleId LocaleIdFromName(const std::string& posixName) {
  // "language_REGION.codeset@modifier": the codeset and modifier do not choose the locale.
  const std::string base = posixName.substr(0, posixName.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX" || IsUtf8CodesetAlone(posixName)) return kUsEnglish;
  for (const LocaleRow& row : kLocales) {
    if (base == row.name) return row.id;
  }
  // A region the table lacks takes its language's first row.
  const std::string prefix = base.substr(0, base.find('_')) + "_";
  for (const LocaleRow& row : kLocales) {
    if (std::string_view(row.name).starts_with(prefix)) return row.id;
  }
  return 0;
}

LocaleId GetUserDefaultLocaleId() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string value = EnvOrEmpty(name);
    if (!value.empty()) return LocaleIdFromName(value);
  }
  return kUsEnglish;
}

LocaleId GetSystemDefaultLocaleId() {
  const std::string value = EnvOrEmpty("LANG");
  return value.empty() ? kUsEnglish : LocaleIdFromName(value);
}

unsigned GetAnsiCodePage() {
  const std::string characterSet = CharacterSetLocale();
  // The C and POSIX locales, and none at all, name only ASCII, which UTF-8 holds letter for
  // letter: names the system keeps in UTF-8 (files, titles) then keep their other letters too.
  if (NamesUtf8(characterSet) || characterSet.empty() || characterSet == "C" || characterSet == "POSIX") return kUtf8CodePage;
  const LocaleRow* row = FindLocale(GetSystemDefaultLocaleId());
  return row && row->ansiCodePage != 0 ? row->ansiCodePage : kWesternCodePage;
}

std::optional<std::string> GetLocaleInfoText(LocaleId locale, unsigned type) {
  const LocaleRow* row = FindLocale(locale);
  if (row == nullptr || type != kLocaleDefaultAnsiCodePage) return std::nullopt;
  return std::to_string(row->ansiCodePage);
}

std::optional<unsigned> CharsetFromCodePage(unsigned codePage) {
  for (const CharsetRow& row : kCharsets) {
    if (row.codePage == codePage) return row.charset;
  }
  return std::nullopt;
}

}  // namespace platform

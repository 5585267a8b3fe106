/*
 * Recognises locator prefixes without regard to case by testing a table in order and reporting the
 * first match's code and prefix length.
 */
#include "foundation/url_scheme.h"

#include "platform/ascii_case.h"

namespace foundation {
namespace {

struct SchemePrefix {
  const char* prefix;
  size_t length;
  int code;
};

// Each length is its prefix's character count. No prefix starts another, so the order of the
// entries does not change the answer.
constexpr SchemePrefix kPrefixes[] = {
    {"qvv://", 6, kSchemeStream},
    {"qvvs://", 7, kSchemeDownload},
    {"http://", 7, kSchemeProxyStream},
    {"dhttp://", 8, kSchemeProxyDownload},
};

}  // namespace

int GetUrlScheme(std::string_view text, size_t* prefixLength) {
  for (const SchemePrefix& p : kPrefixes) {
    if (platform::StartsWithIgnoringAsciiCase(text, std::string_view(p.prefix, p.length))) {
      if (prefixLength) *prefixLength = p.length;
      return p.code;
    }
  }
  return kSchemeNone;
}

}  // namespace foundation

#pragma once
// Locator schemes: the prefixes that name a track on a delivery server, directly or through an
// HTTP proxy, for streaming or for download.
#include <cstddef>
#include <string_view>

namespace foundation {

enum UrlScheme : int {
  kSchemeNone = 0,           // not a locator
  kSchemeStream = 1,         // "qvv://"
  kSchemeDownload = 2,       // "qvvs://"
  kSchemeProxyStream = 4,    // "http://"
  kSchemeProxyDownload = 5,  // "dhttp://"
};

// The scheme code of a text, its prefix compared without regard to case. prefixLength (when
// given) receives the prefix's length for a locator and is left alone otherwise.
int GetUrlScheme(std::string_view text, size_t* prefixLength = nullptr);

inline bool IsDownloadScheme(int scheme) { return scheme == kSchemeDownload || scheme == kSchemeProxyDownload; }

}  // namespace foundation

/*
 * Swaps the scheme and host at the start of an address for a base taken from TAVORO_WEB_BASE,
 * keeping the rest of the address. HostPartLength finds where the host ends, and ReplaceWebHost
 * returns the address unchanged when there is no base or no host.
 */
#include "foundation/web_address.h"

#include <cstdlib>

namespace foundation {

namespace {

constexpr std::string_view kSchemeEnd = "://";

// The length of the "scheme://host[:port]" at the start of address; 0 when it has none.
size_t HostPartLength(std::string_view address) {
  const size_t schemeEnd = address.find(kSchemeEnd);
  // The scheme must be non-empty and made only of letters, digits, '+', '-' and '.', so a "://"
  // that follows a '/' or '?' does not count.
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return 0;
  for (char c : address.substr(0, schemeEnd))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return 0;
  const size_t hostStart = schemeEnd + kSchemeEnd.size();
  const size_t hostEnd = address.find_first_of("/?#", hostStart);
  const size_t end = hostEnd == std::string_view::npos ? address.size() : hostEnd;
  return end == hostStart ? 0 : end;
}

}  // namespace

std::string ReplaceWebHost(std::string_view address, std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  const size_t hostPart = HostPartLength(address);
  if (base.empty() || hostPart == 0) return std::string(address);
  std::string replaced(base);
  replaced.append(address.substr(hostPart));
  return replaced;
}

std::string ProgramWebAddress(std::string_view address) {
  const char* base = std::getenv(kWebBaseVariable);
  return ReplaceWebHost(address, base ? std::string_view(base) : std::string_view());
}

}  // namespace foundation

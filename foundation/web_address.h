#pragma once
// The program's own web addresses (maker site, upgrade notice, faceplate service, mark service)
// name their hosts in the texts that hold them. TAVORO_WEB_BASE, when set and not empty, takes the
// place of each address's scheme and host, so that a test can point every one of them at a server
// of its own on the loopback.
#include <string>
#include <string_view>

namespace foundation {

inline constexpr const char* kWebBaseVariable = "TAVORO_WEB_BASE";

// address with its "scheme://host[:port]" replaced by base (a trailing '/' of base dropped); the
// path, query and all that follow are kept. address as it stands when base is empty or address
// names no "scheme://" with a host.
std::string ReplaceWebHost(std::string_view address, std::string_view base);

// ReplaceWebHost with the value of TAVORO_WEB_BASE. Every user of the program's own hosts asks here.
std::string ProgramWebAddress(std::string_view address);

}  // namespace foundation

#pragma once
// The program's own web addresses (the maker's home page and pages, the upgrade notice, the
// faceplate service, the Sealtone site and status service) are texts of its string table, read
// where they are used; TAVORO_WEB_BASE takes the place of their scheme and host.
#include <cstdint>
#include <string>

namespace app {

// String id's address with TAVORO_WEB_BASE in place of its host; empty when the string is absent.
std::string ProgramWebText(uint32_t stringId);

// ShellOpen on the maker's home page; its result.
bool OpenHomePage();

}  // namespace app

#pragma once
// The maker's web site, opened in the user's browser.
#include <string>

namespace foundation {

inline constexpr const char* kHomePageAddress = "https://www.tavoroaudio.example/";

// ShellOpen on the home page address; its result.
bool OpenHomePage();

}  // namespace foundation

#pragma once
// Sets the locale variables the player reads (LANG, and LC_ALL to the same) for the lifetime of
// the object, then puts back what was there.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& locale) {
    for (int i = 0; i < 3; ++i)
      if (const char* value = std::getenv(kNames[i])) m_saved[i] = value;
    setenv("LANG", locale.c_str(), 1);
    setenv("LC_ALL", locale.c_str(), 1);
    unsetenv("LC_CTYPE");
  }
  ~ScopedLocale() {
    for (int i = 0; i < 3; ++i) {
      if (m_saved[i]) setenv(kNames[i], m_saved[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  static constexpr const char* kNames[3] = {"LANG", "LC_CTYPE", "LC_ALL"};
  std::optional<std::string> m_saved[3];
};

}  // namespace testsupport

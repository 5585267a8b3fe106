#pragma once
// Sets an environment variable (or removes it, for a null value) for the lifetime of the
// object, and puts the earlier value back.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : m_name(name) {
    if (const char* earlier = std::getenv(name)) m_earlier = earlier;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvironmentOverride() {
    if (m_earlier) setenv(m_name, m_earlier->c_str(), 1);
    else unsetenv(m_name);
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_earlier;
};

}  // namespace testsupport

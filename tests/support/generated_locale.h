#pragma once
// Test helpers: a locale of the C library that the machine need not have installed, made with
// localedef from the system's locale sources in a temporary folder; and the process's locale set
// to it, as the window toolkit sets the user's, for the lifetime of an object.
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace testsupport {

class GeneratedLocale {
 public:
  // The locale named name (source.charmap when empty) from the sources of that locale and
  // character map, e.g. ("tr_TR", "UTF-8") or ("de_DE", "ISO-8859-1", "de_DE").
  GeneratedLocale(const std::string& source, const std::string& charmap, const std::string& name = {})
      : m_name(name.empty() ? source + "." + charmap : name) {
    if (m_folder.Path().empty()) {
      m_missing = "no temporary folder for the locale";
      return;
    }
    if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
      m_missing = "localedef is not installed";
      return;
    }
    const std::string command =
        "localedef -i " + source + " -f " + charmap + " '" + m_folder.Path() + m_name + "' >/dev/null 2>&1";
    // localedef may end with 1 for warnings alone; what counts is the locale it wrote.
    const int ignored = std::system(command.c_str());
    (void)ignored;
    if (!platform::FileExists(m_folder.Path() + m_name + "/LC_CTYPE"))
      m_missing = "localedef could not make " + m_name + " (are the locale sources of " + source + " installed?)";
  }
  GeneratedLocale(const GeneratedLocale&) = delete;
  GeneratedLocale& operator=(const GeneratedLocale&) = delete;

  // Why the locale could not be made, for a test to skip with; empty when it was made.
  const std::string& Missing() const { return m_missing; }
  const std::string& Name() const { return m_name; }
  // The folder for LOCPATH.
  const std::string& Folder() const { return m_folder.Path(); }
  // The variables for a process that is to run under the locale.
  std::vector<std::string> Environment() const {
    return {"LOCPATH=" + Folder(), "LANG=" + m_name, "LC_ALL=" + m_name};
  }

 private:
  TempFolder m_folder;
  std::string m_name;
  std::string m_missing;
};

// Sets the process's C locale (every category) and the locale variables the player reads to a
// generated locale, and puts both back at the end.
class ScopedCLocale {
 public:
  explicit ScopedCLocale(const GeneratedLocale& locale)
      : m_path("LOCPATH", locale.Folder().c_str()), m_variables(locale.Name()), m_earlier(std::setlocale(LC_ALL, nullptr)) {
    m_set = std::setlocale(LC_ALL, locale.Name().c_str()) != nullptr;
  }
  ~ScopedCLocale() { std::setlocale(LC_ALL, m_earlier.c_str()); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

  // False when the C library refused the locale.
  bool Set() const { return m_set; }

 private:
  EnvironmentOverride m_path;
  ScopedLocale m_variables;
  std::string m_earlier;
  bool m_set = false;
};

}  // namespace testsupport

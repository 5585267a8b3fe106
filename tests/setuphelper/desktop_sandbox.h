#pragma once
// Test helper: the registry store, the desktop's data and config folders and the runtime
// folder, all in one temporary folder for the lifetime of the object. The system's data folders
// begin with one of the sandbox too, where a test puts what other programs would have installed;
// the machine's own follow it for the MIME database.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/registry_sandbox.h"

namespace setuphelpertest {

class DesktopSandbox {
 public:
  DesktopSandbox() {
    std::filesystem::create_directories(Runtime());
    std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
    setenv("XDG_DATA_HOME", Data().c_str(), 1);
    setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    setenv("XDG_DATA_DIRS", DataDirs().c_str(), 1);
  }
  ~DesktopSandbox() {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_DATA_DIRS");
  }
  const std::string& Root() const { return m_folder.Path(); }
  std::string Data() const { return Root() + "data"; }
  std::string Config() const { return Root() + "config"; }
  std::string Runtime() const { return Root() + "run"; }
  std::string SystemData() const { return Root() + "system"; }
  std::string DataDirs() const { return SystemData() + ":/usr/local/share:/usr/share"; }
  const testsupport::RegistrySandbox& Registry() const { return m_registry; }
  // The environment a child process needs to see the same folders.
  std::vector<std::string> Environment() const {
    return {"XDG_DATA_HOME=" + Data(), "XDG_CONFIG_HOME=" + Config(), "XDG_RUNTIME_DIR=" + Runtime(),
            "XDG_DATA_DIRS=" + DataDirs(), "TAVORO_REGISTRY_DIR=" + m_registry.Folder()};
  }

 private:
  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every regular file below the folder with its bytes.
inline std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFileText(entry.path().string());
  }
  return files;
}

}  // namespace setuphelpertest

#pragma once
// Test helpers: a temporary folder removed at the end, and a registry store and a runtime folder
// of their own in one, so that no test touches the user's real settings or running player.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"

namespace testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = platform::GetTempFolder() + "tavoro-test-XXXXXX";
    if (mkdtemp(pattern.data())) m_path = pattern + "/";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // With a trailing separator; empty when the folder could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Points XDG_RUNTIME_DIR (the single-instance lock, hand-over and cross-process messages) at a
// fresh folder for the lifetime of the object.
class RuntimeSandbox {
 public:
  RuntimeSandbox() { setenv("XDG_RUNTIME_DIR", m_folder.Path().c_str(), 1); }
  ~RuntimeSandbox() { unsetenv("XDG_RUNTIME_DIR"); }
  const std::string& Path() const { return m_folder.Path(); }
  // The variable for a child process that is to share the folder.
  std::vector<std::string> Environment() const { return {"XDG_RUNTIME_DIR=" + m_folder.Path()}; }

 private:
  TempFolder m_folder;
};

// Points the registry store at a fresh folder for the lifetime of the object.
class RegistrySandbox {
 public:
  RegistrySandbox() {
    platform::CloseRegistryStore();
    setenv("TAVORO_REGISTRY_DIR", m_folder.Path().c_str(), 1);
  }
  ~RegistrySandbox() {
    platform::CloseRegistryStore();
    unsetenv("TAVORO_REGISTRY_DIR");
  }
  const std::string& Folder() const { return m_folder.Path(); }
  std::string UserFile() const { return m_folder.Path() + "HKEY_CURRENT_USER.ini"; }
  // Closes the store so that the next use reads the files again, as a new process would.
  void Reload() const { platform::CloseRegistryStore(); }

 private:
  TempFolder m_folder;
};

}  // namespace testsupport

#pragma once
// One file of the registry store: the cached contents of one root, read and written through Qt's
// INI settings (which lock the file across processes, write a synced temporary file and rename
// it, and merge what other processes wrote since the last read). Keys here are the store's own
// encoded names separated by '/'. Not thread-safe: the registry serialises every call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class RegistryFile {
 public:
  // Opens the file at path. One that exists but cannot be read is moved aside first.
  explicit RegistryFile(const std::string& path);
  ~RegistryFile();  // writes what is pending
  RegistryFile(const RegistryFile&) = delete;
  RegistryFile& operator=(const RegistryFile&) = delete;

  std::optional<std::string> Get(const std::string& key);
  void Set(const std::string& key, const std::string& value);
  // Removes a key, or a group with everything below it.
  void Remove(const std::string& key);
  std::vector<std::string> ChildGroups(const std::string& group);
  std::vector<std::string> ChildKeys(const std::string& group);
  // Writes the file now; false when it could not be written.
  bool Sync();

 private:
  // With no local change pending, takes in what other processes flushed since the last read.
  void Refresh();
  std::vector<std::string> Children(const std::string& group, bool groups);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Moves an unreadable store file aside under a new name beside it and says so once on standard
// error. Returns the new name, empty when it could not be moved.
std::string SetAsideUnreadableFile(const std::string& path);

}  // namespace platform

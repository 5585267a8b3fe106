#pragma once
// One file of the registry store: the contents of one root, as groups ("a/b/c") of named values,
// all of them text that the registry has already made safe for the file (registry_names.h).
//
// Reads come from memory, taken in again whenever the file changed on disk. Writes are kept as
// a list of changes. A sync takes a lock that every process takes, reads the file as it is now,
// applies this process's changes to it, writes the result to a temporary file, syncs that and
// renames it over the old one: a writer only ever adds its own changes to what is on disk, so
// no process loses another's values, and a crash at any moment leaves the old or the new file.
//
// Not thread-safe: the registry serialises every call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

class RegistryFile {
 public:
  // Opens the file at path. One that exists but cannot be read is moved aside first.
  explicit RegistryFile(const std::string& path);
  ~RegistryFile();  // writes what is pending
  RegistryFile(const RegistryFile&) = delete;
  RegistryFile& operator=(const RegistryFile&) = delete;

  // key is a group and a name joined by '/' (a name alone for the top group).
  std::optional<std::string> Get(const std::string& key);
  void Set(const std::string& key, const std::string& value);
  void RemoveValue(const std::string& key);
  // Removes a group with every value and group below it.
  void RemoveGroup(const std::string& group);
  std::vector<std::string> ChildGroups(const std::string& group);
  std::vector<std::string> ChildKeys(const std::string& group);
  // Writes the file now; when it cannot be, says which file failed and why.
  [[nodiscard]] RegistryFlushResult Sync();
  // True while this process has changes that are not in the file yet.
  bool HasPending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Moves an unreadable file aside under a new name beside it ("<path>.unreadable-<date>-<time>")
// and says so once on standard error, naming what kind of file it is and what happens instead.
// Returns the new name, empty when it could not be moved (errno then says why).
std::string SetAsideUnreadableFile(const std::string& path, const std::string& kind, const std::string& outcome);
// Says on standard error that the file could not be read just now (error is errno), which says
// nothing of the file: it is left as it is and not written while this lasts.
void ReportFileNotReadNow(const std::string& path, const std::string& kind, int error);

}  // namespace platform

#pragma once
// A mutex named across the processes of this user, as the player uses it: the first process that
// creates a name owns it until it ends or releases it; a later one learns that it already
// exists. It lives as a locked file in the runtime folder (RuntimeFolder), so it
// disappears with its owner whatever way that ends.
#include <memory>
#include <string>

#include "platform/file_lock.h"

namespace platform {

class NamedMutex {
 public:
  // Creates the mutex and takes it when no one holds it; otherwise the result reports that it
  // already existed and holds nothing. Null when the runtime folder cannot be used.
  static std::unique_ptr<NamedMutex> Create(const std::string& name);
  // Whether some process (this one included) holds the name now.
  static bool Exists(const std::string& name);

  // True when another holder had the name at Create.
  bool AlreadyExisted() const { return !m_lock.Held(); }
  // Gives the name up before the object ends.
  void Release() { m_lock.Release(); }

  // The folder of named mutexes, with a trailing separator: $XDG_RUNTIME_DIR/tavoro/ (a missing
  // XDG_RUNTIME_DIR is made, mode 0700), else, or when that cannot serve, $TMPDIR/tavoro-<uid>/;
  // made with mode 0700 and used only as a real folder of this user's with that mode. When
  // neither serves (said on standard error with the reason), a fresh private folder beside the
  // second. Chosen once for the environment the process has: it keeps the folder while the
  // folder stays private. Empty when no folder can be made.
  static std::string RuntimeFolder();

 private:
  NamedMutex() = default;
  FileLock m_lock;
};

}  // namespace platform

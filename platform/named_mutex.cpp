/*
 * Each named mutex is a file lock on a file in the runtime folder, named from the mutex name made
 * safe for a file name.
 */
#include "platform/named_mutex.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// Names may hold any character; the file name keeps letters, digits and a few safe marks.
std::string LockFilePath(const std::string& name) {
  std::string file;
  for (char c : name) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == ' ';
    if (safe) {
      file += c;
    } else {
      // Other bytes, '%' included, become '%' and two hex digits, so distinct names keep distinct
      // files: "a/b" gives "mutex-a%2fb".
      static const char kHex[] = "0123456789abcdef";
      file += '%';
      file += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      file += kHex[static_cast<unsigned char>(c) & 15];
    }
  }
  return NamedMutex::RuntimeFolder() + "mutex-" + file;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name) {
  if (RuntimeFolder().empty()) return nullptr;
  std::unique_ptr<NamedMutex> mutex(new NamedMutex());
  // When the lock is taken elsewhere the file is still there, and the object reports
  // AlreadyExisted; with neither, Create fails.
  if (!mutex->m_lock.Acquire(LockFilePath(name), false) && !FileExists(LockFilePath(name))) return nullptr;
  return mutex;
}

bool NamedMutex::Exists(const std::string& name) {
  FileLock probe;
  if (probe.Acquire(LockFilePath(name), false)) return false;
  return FileExists(LockFilePath(name));
}

}  // namespace platform

#include "platform/registered_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <fstream>
#include <map>
#include <set>

#include "platform/ascii_case.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/mutex.h"
#include "platform/named_mutex.h"
#include "platform/safe_files.h"

namespace platform {

namespace {

constexpr UINT kRegisteredCount = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
constexpr size_t kLongestName = 255;
// The table's lock is held for a read and an append; waiting longer means a stuck holder.
constexpr std::chrono::milliseconds kTableLockWait{2000};

// ASCII folding: every process, whatever its locale, must give a name the same number.
std::string Folded(const std::string& name) { return LowerAscii(name); }

UINT PreferredNumber(const std::string& folded) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : folded) hash = (hash ^ c) * 16777619u;
  return kFirstRegisteredMessage + hash % kRegisteredCount;
}

UINT FirstFree(UINT preferred, const std::set<UINT>& taken) {
  for (UINT step = 0; step < kRegisteredCount; ++step) {
    UINT number = kFirstRegisteredMessage + (preferred - kFirstRegisteredMessage + step) % kRegisteredCount;
    if (!taken.count(number)) return number;
  }
  return 0;
}

// The table's lines "NUMBER NAME"; lines that do not parse are passed over (the file is shared
// with other processes and may hold anything).
std::map<std::string, UINT> ReadTable(const std::string& path) {
  std::map<std::string, UINT> table;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || space > 5) continue;
    UINT number = 0;
    bool digits = true;
    for (size_t i = 0; i < space; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(line[i]))) digits = false;
      else number = number * 10 + static_cast<UINT>(line[i] - '0');
    }
    std::string name = line.substr(space + 1);
    if (!digits || number < kFirstRegisteredMessage || number > kLastRegisteredMessage) continue;
    if (name.empty() || name.size() > kLongestName) continue;
    table.emplace(Folded(name), number);
  }
  return table;
}

// The number the shared table holds for the name, adding it when missing; 0 when the table
// cannot be used.
UINT NumberFromSharedTable(const std::string& folded) {
  std::string folder = NamedMutex::RuntimeFolder();
  if (folder.empty()) return 0;
  FileLock lock;
  if (!lock.AcquireWithin(folder + "registered-messages.lock", kTableLockWait)) return 0;
  std::string path = folder + "registered-messages";
  auto table = ReadTable(path);
  auto found = table.find(folded);
  if (found != table.end()) return found->second;
  std::set<UINT> taken;
  for (auto& [name, number] : table) taken.insert(number);
  UINT number = FirstFree(PreferredNumber(folded), taken);
  if (number == 0) return 0;
  // Appended under the lock, never through a link at the name.
  const int fd = OpenForWriting(path, WriteOpen::kCreateOrKeep, false, 0600);
  if (fd < 0) return 0;
  if (lseek(fd, 0, SEEK_END) < 0) {
    close(fd);
    return 0;
  }
  std::string line = std::to_string(number) + " " + folded + "\n";
  bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written ? number : 0;
}

}  // namespace

UINT RegisterWindowMessage(const std::string& name) {
  if (name.empty()) return 0;
  std::string folded = Folded(name);
  static Mutex mutex;
  static std::map<std::string, UINT> known GUARDED_BY(mutex);
  MutexLock guard(mutex);
  auto found = known.find(folded);
  if (found != known.end()) return found->second;
  UINT number = 0;
  bool storable = folded.size() <= kLongestName && folded.find('\n') == std::string::npos;
  if (storable) number = NumberFromSharedTable(folded);
  if (number == 0) {
    std::set<UINT> taken;
    for (auto& [other, value] : known) taken.insert(value);
    number = FirstFree(PreferredNumber(folded), taken);
  }
  known.emplace(folded, number);
  return number;
}

}  // namespace platform

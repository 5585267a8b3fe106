#include "platform/instance_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace platform {

namespace {

constexpr const char* kQueueMark = ".handover-";
constexpr size_t kNumberDigits = 10;
constexpr unsigned long long kLastNumber = 9999999999ull;

// The runtime folder, which RuntimeFolder made private to this user.
bool PrepareSafeFolder(std::string& folder) {
  folder = NamedMutex::RuntimeFolder();
  return !folder.empty();
}

// The queue's numbered entries of name, oldest first; a writer's temporary files do not count.
std::vector<std::pair<unsigned long long, std::string>> QueuedEntries(const std::string& folder, const std::string& name) {
  const std::string prefix = name + kQueueMark;
  std::vector<std::pair<unsigned long long, std::string>> entries;
  for (const FolderEntry& entry : ListFolder(folder, prefix + "*")) {
    if (entry.isFolder || entry.name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = entry.name.substr(prefix.size());
    if (number.size() != kNumberDigits || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    entries.emplace_back(std::strtoull(number.c_str(), nullptr, 10), entry.name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::optional<std::string> ReadAndRemove(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
    char buffer[kHandOverMaxText + 1];
    size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got <= kHandOverMaxText) text = std::string(buffer, got);
  }
  close(fd);
  unlink(path.c_str());
  return text;
}

// The lock under which entries of the queue of name are added and a new taker claims it.
std::string QueueLockPath(const std::string& folder, const std::string& name) { return folder + name + ".handover-lock"; }

}  // namespace

void ClaimHandOverQueue(const std::string& name, const std::function<bool()>& becomeFirst) {
  std::string folder;
  FileLock lock;
  // Without the folder or its lock no start can hand over either: nothing is queued to drop.
  if (!PrepareSafeFolder(folder) || !lock.Acquire(QueueLockPath(folder, name), true)) {
    becomeFirst();
    return;
  }
  if (!becomeFirst()) return;
  for (const auto& [number, entry] : QueuedEntries(folder, name)) unlink((folder + entry).c_str());
}

bool WriteHandOver(const std::string& name, const std::string& text) {
  // The running program would pass it over without a word: the start tells its user instead.
  if (text.size() > kHandOverMaxText) return false;
  std::string folder;
  if (!PrepareSafeFolder(folder)) return false;
  // Starts that hand over at once each take the next number under the lock, so none replaces
  // another's entry and the running player takes them in the order they were written.
  FileLock lock;
  if (!lock.Acquire(QueueLockPath(folder, name), true)) return false;
  const auto queued = QueuedEntries(folder, name);
  const unsigned long long next = queued.empty() ? 1 : queued.back().first + 1;
  if (next > kLastNumber) return false;
  char number[kNumberDigits + 1];
  std::snprintf(number, sizeof number, "%010llu", next);
  // The running player reads it at once, and the runtime folder does not outlive the session.
  return ReplaceFileContentsForProcesses(folder + name + kQueueMark + number, text, 0600u);
}

std::optional<std::string> TakeHandOver(const std::string& name) {
  std::string folder;
  if (!PrepareSafeFolder(folder)) return std::nullopt;
  for (const auto& [number, entry] : QueuedEntries(folder, name)) {
    // An entry that is refused (not a plain file of this user's, too long) is dropped and the
    // next one taken.
    if (std::optional<std::string> text = ReadAndRemove(folder + entry)) return text;
  }
  return std::nullopt;
}

}  // namespace platform

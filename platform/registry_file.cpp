#include "platform/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <variant>

#include "platform/ansi_text.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/registry_names.h"

namespace platform {

namespace {

// group -> (name -> value); the top group is "".
using Contents = std::map<std::string, std::map<std::string, std::string>>;

struct ValueSet {
  std::string group, name, value;
};
struct ValueRemoval {
  std::string group, name;
};
struct GroupRemoval {
  std::string group;  // with everything below it
};
using Change = std::variant<ValueSet, ValueRemoval, GroupRemoval>;

std::pair<std::string, std::string> SplitKey(const std::string& key) {
  size_t slash = key.rfind('/');
  if (slash == std::string::npos) return {std::string(), key};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

void Apply(Contents& contents, const Change& change) {
  if (const auto* set = std::get_if<ValueSet>(&change)) {
    contents[set->group][set->name] = set->value;
  } else if (const auto* value = std::get_if<ValueRemoval>(&change)) {
    if (auto found = contents.find(value->group); found != contents.end()) {
      found->second.erase(value->name);
      if (found->second.empty()) contents.erase(found);
    }
  } else {
    // The group itself and every group below it ("group/..." sorts before "group0").
    const std::string& group = std::get<GroupRemoval>(change).group;
    contents.erase(group);
    contents.erase(contents.lower_bound(group + '/'), contents.lower_bound(group + static_cast<char>('/' + 1)));
  }
}

Contents Parse(const std::string& text) {
  Contents contents;
  std::string group;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == ';' || line[first] == '#') continue;
    if (line[first] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string_view::npos && close > first) group = std::string(line.substr(first + 1, close - first - 1));
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // IsStoreText turned such files away
    contents[group][std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  return contents;
}

std::string Serialise(const Contents& contents) {
  std::string text;
  for (const auto& [group, values] : contents) {
    if (values.empty()) continue;
    if (!text.empty()) text += '\n';
    text += '[' + group + "]\n";
    for (const auto& [name, value] : values) text += name + '=' + value + '\n';
  }
  return text;
}

// The lock file beside a store file is the store's own affair: a lock that cannot be taken (a
// read-only folder, no descriptor left, another writer holding it) keeps the settings file from
// being saved, and that is the file named. Only something else standing in the lock's place (a
// folder, a link) is named itself, as what is in the way.
std::string FailedLockPath(const std::string& path, const std::string& guard) {
  struct stat info {};
  if (lstat(FileSystemPath(guard).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return guard;
  return path;
}

// What tells one version of the file from another: every write renames a new file into place.
using Fingerprint = std::optional<FileVersion>;

Fingerprint FingerprintOf(const std::string& path) { return GetFileVersion(path); }

// Unreadable is a file that was read and is no store (it is set aside; contents are the values
// still readable in it); Failed is an open or a read that failed (too many open files, no
// permission, an I/O error), which says nothing of the file: it is left as it is.
enum class ReadResult { Read, Missing, Unreadable, Failed };

ReadResult ReadStoreFile(const std::string& path, Contents& contents, int& error) {
  std::string bytes;
  switch (ReadWholeFile(path, bytes, error)) {
    case WholeFileRead::kMissing:
      contents.clear();
      return ReadResult::Missing;
    case WholeFileRead::kNotAFile:
      return ReadResult::Unreadable;
    case WholeFileRead::kFailed:
      return ReadResult::Failed;
    case WholeFileRead::kRead:
      break;
  }
  if (!IsStoreText(bytes)) {
    contents = Parse(ReadableStoreLines(bytes));
    return ReadResult::Unreadable;
  }
  contents = Parse(bytes);
  return ReadResult::Read;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

}  // namespace

std::string SetAsideUnreadableFile(const std::string& path, const std::string& kind, const std::string& outcome) {
  const std::string base = path + ".unreadable-" + TimeStamp();
  std::string target = base;
  for (int attempt = 2; attempt < 100 && !MoveFile(path, target, false); ++attempt) {
    if (!FileExists(path) && !FolderExists(path)) return {};
    target = base + "-" + std::to_string(attempt);
  }
  if (FileExists(path) || FolderExists(path)) {
    const int error = errno;  // the move's
    std::fprintf(stderr, "tavoro: %s %s cannot be read and could not be moved aside; %s\n", kind.c_str(), path.c_str(),
                 outcome.c_str());
    errno = error;
    return {};
  }
  std::fprintf(stderr, "tavoro: %s %s cannot be read; kept as %s, %s\n", kind.c_str(), path.c_str(), target.c_str(),
               outcome.c_str());
  return target;
}

void ReportFileNotReadNow(const std::string& path, const std::string& kind, int error) {
  std::fprintf(stderr, "tavoro: %s %s cannot be read now (%s); it is left as it is and not written\n", kind.c_str(),
               path.c_str(), std::strerror(error));
}

struct RegistryFile::Impl {
  std::string path;
  Contents onDisk;               // the file as last read or written
  Fingerprint onDiskPrint;       // which version of the file that was
  std::vector<Change> pending;   // this process's changes since then, in order
  Contents view;                 // onDisk with pending applied: what reads see
  bool writable = true;          // false while the file could not be read or moved aside
  int unwritableError = 0;       // why not, while it is not writable

  std::string GuardPath() const { return path + ".guard"; }

  void Rebuild() {
    view = onDisk;
    for (const Change& change : pending) Apply(view, change);
  }

  // Reads the file when it is not the version already in memory (with force, in any case). An
  // unreadable file is set aside when moveAside is given, else left for the next writer; the
  // contents last read stay in memory either way. True when onDisk now holds what the file holds.
  bool TakeInFile(bool moveAside, bool force) {
    Fingerprint print = FingerprintOf(path);
    if (print == onDiskPrint && !force) return true;
    Contents contents;
    int error = 0;
    const ReadResult result = ReadStoreFile(path, contents, error);
    if (result == ReadResult::Failed) {
      // Not written over until a read succeeds: this process's values would replace the file's.
      writable = false;
      unwritableError = error;
      if (moveAside) ReportFileNotReadNow(path, "settings file", error);
      return false;
    }
    if (result == ReadResult::Unreadable) {
      if (!moveAside) return false;
      writable = !SetAsideUnreadableFile(path, "settings file", "keeping the values still readable, defaults for the rest").empty();
      if (!writable) unwritableError = errno;  // the move's
      if (writable) {
        onDiskPrint = FingerprintOf(path);
        KeepReadableValues(contents);
      }
      return false;
    }
    writable = true;
    onDisk = std::move(contents);
    onDiskPrint = print;
    Rebuild();
    return true;
  }

  // One damaged line (a byte another editor wrote, a cut end) costs only itself: the values that
  // could still be read from a file set aside go back into the next write, under this process's
  // own changes, so that no other setting returns to its default.
  void KeepReadableValues(const Contents& readable) {
    std::vector<Change> kept;
    for (const auto& [group, values] : readable)
      for (const auto& [name, value] : values) kept.push_back(ValueSet{group, name, value});
    pending.insert(pending.begin(), kept.begin(), kept.end());
    Rebuild();
  }

  void Record(Change change) {
    Apply(view, change);
    pending.push_back(std::move(change));
  }
};

RegistryFile::RegistryFile(const std::string& path) : m_impl(std::make_unique<Impl>()) {
  m_impl->path = path;
  m_impl->TakeInFile(true, true);
}

RegistryFile::~RegistryFile() {
  // At the end no one is left to tell; the flushes while the program ran told of their failures.
  if (!m_impl->pending.empty()) (void)Sync();
}

std::optional<std::string> RegistryFile::Get(const std::string& key) {
  m_impl->TakeInFile(false, false);
  auto [group, name] = SplitKey(key);
  auto found = m_impl->view.find(group);
  if (found == m_impl->view.end()) return std::nullopt;
  auto value = found->second.find(name);
  if (value == found->second.end()) return std::nullopt;
  return value->second;
}

void RegistryFile::Set(const std::string& key, const std::string& value) {
  auto [group, name] = SplitKey(key);
  m_impl->Record(ValueSet{std::move(group), std::move(name), value});
}

void RegistryFile::RemoveValue(const std::string& key) {
  auto [group, name] = SplitKey(key);
  m_impl->Record(ValueRemoval{std::move(group), std::move(name)});
}

void RegistryFile::RemoveGroup(const std::string& group) { m_impl->Record(GroupRemoval{group}); }

std::vector<std::string> RegistryFile::ChildGroups(const std::string& group) {
  m_impl->TakeInFile(false, false);
  std::vector<std::string> children;
  const std::string prefix = group.empty() ? std::string() : group + "/";
  for (auto it = m_impl->view.lower_bound(prefix); it != m_impl->view.end(); ++it) {
    const std::string& candidate = it->first;
    if (candidate.compare(0, prefix.size(), prefix) != 0) break;
    if (candidate.size() == prefix.size()) continue;  // the top group itself
    std::string child = candidate.substr(prefix.size(), candidate.find('/', prefix.size()) - prefix.size());
    if (children.empty() || children.back() != child) children.push_back(std::move(child));
  }
  std::sort(children.begin(), children.end());
  children.erase(std::unique(children.begin(), children.end()), children.end());
  return children;
}

std::vector<std::string> RegistryFile::ChildKeys(const std::string& group) {
  m_impl->TakeInFile(false, false);
  std::vector<std::string> names;
  if (auto found = m_impl->view.find(group); found != m_impl->view.end())
    for (const auto& entry : found->second) names.push_back(entry.first);
  return names;
}

bool RegistryFile::HasPending() const { return !m_impl->pending.empty(); }

RegistryFlushResult RegistryFile::Sync() {
  FileLock lock;
  if (!lock.Acquire(m_impl->GuardPath(), true)) {
    const int error = errno;
    return {false, FailedLockPath(m_impl->path, m_impl->GuardPath()), error};
  }
  // A settings file kept elsewhere through a link (a dotfiles folder) is written where it is.
  const std::string written = LinkedFilePath(m_impl->path);
  // A writer killed between writing its temporary file and renaming it leaves the file behind.
  platform::RemoveUnfinishedWritesOf(written);
  // Whatever its fingerprint: a file edited in place may keep it.
  const bool fileRead = m_impl->TakeInFile(true, true);
  if (!m_impl->writable) return {false, m_impl->path, m_impl->unwritableError};
  // Changes that leave the file's contents as they are (a start writing back the values it read)
  // cost no rewrite and no wait for the disk.
  if (fileRead && m_impl->view == m_impl->onDisk) {
    m_impl->pending.clear();
    return {};
  }
  if (!ReplaceFileContents(written, Serialise(m_impl->view), 0600)) return {false, m_impl->path, errno};
  m_impl->onDisk = m_impl->view;
  m_impl->onDiskPrint = FingerprintOf(m_impl->path);
  m_impl->pending.clear();
  return {};
}

}  // namespace platform

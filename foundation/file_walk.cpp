/*
 * Walks folders for files whose names match a mask and hands each one to a callback; a callback
 * result of 0 ends the walk. FileWalk, behind the three search functions, lists the matches of one
 * folder and then, when asked, enters its subfolders, pumping messages and, if cancelable,
 * checking the flag between folders. FolderTreeWalk accepts only an absolute, readable start
 * folder. It visits entries in name order, files before subfolders, and skips system and trash
 * folders. It records unrepresentable names and refused starts. Both keep a set of file
 * identities, so a folder reached again through a link or mount is walked once.
 */
#include "foundation/file_walk.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/local_drives.h"
#include "platform/qt_message_pump.h"

namespace foundation {
namespace {

struct Pattern {
  std::string folder;  // with a trailing separator
  std::string mask;
};

Pattern SplitPattern(const std::string& pattern) {
  const size_t slash = pattern.rfind(platform::kPathSeparator);
  if (slash == std::string::npos) return {platform::GetCurrentFolder(), pattern.empty() ? "*" : pattern};
  const std::string mask = pattern.substr(slash + 1);
  return {pattern.substr(0, slash + 1), mask.empty() ? "*" : mask};
}

// Matches in any ASCII case, so "RECYCLER" and ".Trash-1000" both count.
bool IsRecycleName(const std::string& name) {
  return platform::StartsWithIgnoringAsciiCase(name, "recycle") || platform::StartsWithIgnoringAsciiCase(name, ".trash");
}

// True when folder is, or lies below, a recycle folder at the root of a file system.
bool IsInRecycleFolder(const std::string& folder) {
  std::string path = folder;
  // Each step tests the last name against its parent: for "/mnt/usb/.Trash-1000/x/" it tests "x"
  // under "/mnt/usb/.Trash-1000/", then ".Trash-1000" under "/mnt/usb/", which is true when that
  // is a root; it stops at "/".
  while (path.size() > 1) {
    while (path.size() > 1 && path.back() == platform::kPathSeparator) path.pop_back();
    const size_t slash = path.rfind(platform::kPathSeparator);
    if (slash == std::string::npos) return false;
    const std::string parent = path.substr(0, slash + 1);
    if (IsRecycleName(path.substr(slash + 1)) && platform::IsFileSystemRoot(parent)) return true;
    path = parent;
  }
  return false;
}

class FileWalk {
 public:
  FileWalk(const FileWalkCallback& callback, const std::atomic<bool>* cancel, bool cancelable, bool fullPath,
           bool skipRecycle)
      : m_callback(callback), m_cancel(cancel), m_cancelable(cancelable), m_fullPath(fullPath), m_skipRecycle(skipRecycle) {}

  // False once the walk must end (stopped by the callback or cancelled).
  bool Search(const std::string& folder, const std::string& mask, bool recurse) {
    if (m_skipRecycle && IsInRecycleFolder(folder)) return true;
    // A folder whose identity cannot be read is not tracked and may be walked again.
    if (const auto identity = platform::GetFileIdentity(folder)) {
      if (!m_entered.insert(*identity).second) return true;  // met before through a link
    }
    // The files of this folder are handed over before any subfolder is entered.
    if (Walk(folder, mask) == 0) return false;
    if (m_cancelable) {
      // With no flag given, a cancelable walk ends after its first folder; pumping messages
      // between the two checks lets the user interface set the flag.
      if (m_cancel == nullptr || m_cancel->load()) return false;
      platform::PumpWaitingMessages();
      if (m_cancel->load()) return false;
    }
    if (!recurse) return true;
    // Subfolders are listed with "*", not with the mask, so "*.mp3" still enters every folder.
    for (const platform::FolderEntry& entry : platform::ListFolder(folder, "*")) {
      if (!entry.isFolder) continue;
      if (!Search(folder + entry.name + platform::kPathSeparator, mask, true)) return false;
    }
    return true;
  }

  int Walk(const std::string& folder, const std::string& mask) {
    for (const platform::FolderEntry& entry : platform::ListFolder(folder, mask)) {
      platform::PumpWaitingMessages();
      if (m_callback(m_fullPath ? folder + entry.name : entry.name) == 0) return 0;
    }
    return 1;
  }

 private:
  // Held by reference: the callback must outlive the walk, which the public functions ensure by
  // making the walk a temporary within the call.
  const FileWalkCallback& m_callback;
  const std::atomic<bool>* m_cancel;
  bool m_cancelable;
  bool m_fullPath;
  bool m_skipRecycle;
  std::set<platform::FileIdentity> m_entered;
};

bool IsSystemFolder(const std::string& folder) {
  for (const char* system : {"/proc/", "/sys/", "/dev/", "/run/"}) {
    if (folder.compare(0, std::strlen(system), system) == 0) return true;
  }
  return false;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  return folder;
}

// Why a walk cannot start in folder (with its trailing separator); nothing when it can. Only a
// path from the root names one folder whatever the current folder is.
std::optional<StartRefusal> RefusalOf(const std::string& folder) {
  // folder is never empty here, since WithSeparator always ends it with a separator.
  if (folder.front() != platform::kPathSeparator) return StartRefusal::kNotFullPath;
  if (!platform::FolderExists(folder)) {
    // Without its separator, so that a file there is found as a file.
    const std::string named = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    return platform::GetFileIdentity(named) ? StartRefusal::kNotAFolder : StartRefusal::kMissing;
  }
  if (!platform::ReadFolderEntries(folder)) return StartRefusal::kUnreadable;
  return std::nullopt;
}

}  // namespace

FolderTreeWalk::FolderTreeWalk(std::string mask, FileWalkCallback callback, const std::atomic<bool>* cancel)
    : m_mask(std::move(mask)), m_callback(std::move(callback)), m_cancel(cancel) {
  // Without a home folder this stays empty and never equals a folder path, which always ends with
  // a separator.
  if (const std::string home = platform::GetHomeFolder(); !home.empty()) m_userTrash = home + ".local/share/Trash/";
}

TreeWalkEnd FolderTreeWalk::Walk(const std::string& start) {
  const std::string folder = WithSeparator(start);
  if (const std::optional<StartRefusal> refusal = RefusalOf(folder)) {
    m_unentered.push_back({start, *refusal});
    return TreeWalkEnd::kNotEntered;
  }
  // Set before Descend, which overwrites it only when the walk is cancelled or stopped.
  m_end = TreeWalkEnd::kFinished;
  // A start in a system folder or in the user's trash is accepted but finishes having handed over
  // nothing.
  if (!IsSystemFolder(folder) && folder != m_userTrash) Descend(folder);
  return m_end;
}

bool FolderTreeWalk::Skipped(const std::string& folder, const std::string& name) const {
  // A ".trash" name is skipped at any depth, not only at a file system root.
  if (platform::StartsWithIgnoringAsciiCase(name, ".trash")) return true;
  const std::string path = folder + name + platform::kPathSeparator;
  return path == m_userTrash || IsSystemFolder(path);
}

bool FolderTreeWalk::Descend(const std::string& folder) {
  if (m_cancel && m_cancel->load()) {
    m_end = TreeWalkEnd::kCancelled;
    return false;
  }
  // A folder met again (a bind mount, or the home folder inside a drive walked after it) is
  // walked once.
  if (const auto identity = platform::GetFileIdentity(folder)) {
    if (!m_entered.insert(*identity).second) return true;
  }
  std::optional<std::vector<platform::FolderEntry>> entries = platform::ReadFolderEntries(folder);
  if (!entries) return true;  // unreadable: skipped
  // Sorted by byte order of names so the order of callbacks does not depend on the order the
  // system lists entries in.
  std::sort(entries->begin(), entries->end(), [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
  for (const platform::FolderEntry& entry : *entries) {
    // Names that cannot be represented are recorded, not handed over: folders always, files only
    // when they match the mask.
    if (!entry.representable && (entry.isFolder || platform::NameMatchesPattern(entry.name, m_mask))) {
      m_unrepresentable.push_back(folder + entry.name);
      continue;
    }
    if (entry.isFolder || !platform::NameMatchesPattern(entry.name, m_mask)) continue;
    // A link to a folder is neither walked nor handed over as a file.
    if (entry.isLink && platform::FolderExists(folder + entry.name)) continue;
    // Cancellation is checked before each file as well, so a large folder ends promptly.
    if (m_cancel && m_cancel->load()) {
      m_end = TreeWalkEnd::kCancelled;
      return false;
    }
    if (m_callback(folder + entry.name) == 0) {
      m_end = TreeWalkEnd::kStopped;
      return false;
    }
  }
  // A second pass over the same entries enters the subfolders only after every file here was
  // handed over.
  for (const platform::FolderEntry& entry : *entries) {
    if (!entry.isFolder || Skipped(folder, entry.name)) continue;
    // A false result from below travels up through each level, ending the whole walk.
    if (!Descend(folder + entry.name + platform::kPathSeparator)) return false;
  }
  return true;
}

int ForEachFile(const std::string& pattern, const FileWalkCallback& callback, bool fullPath) {
  const Pattern p = SplitPattern(pattern);
  // Returns 0 when the callback stopped the walk, else 1; only the one folder is listed.
  return FileWalk(callback, nullptr, false, fullPath, false).Walk(p.folder, p.mask);
}

void SearchFilesRecursive(const std::string& pattern, const FileWalkCallback& callback, bool recurse, bool fullPath,
                          bool skipRecycle) {
  const Pattern p = SplitPattern(pattern);
  // Cannot be cancelled, and does not tell whether the callback stopped the walk.
  FileWalk(callback, nullptr, false, fullPath, skipRecycle).Search(p.folder, p.mask, recurse);
}

void SearchFilesCancelable(const std::string& pattern, const FileWalkCallback& callback, const std::atomic<bool>* cancel,
                           bool recurse, bool fullPath, bool skipRecycle) {
  const Pattern p = SplitPattern(pattern);
  FileWalk(callback, cancel, true, fullPath, skipRecycle).Search(p.folder, p.mask, recurse);
}

}  // namespace foundation

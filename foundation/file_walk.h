#pragma once
// Walks over the files of a folder and its sub-folders, calling back for each name that matches
// a pattern. They run on the calling thread and dispatch that thread's waiting window messages
// as they go, so a window stays alive during a long scan; a message handler may set the cancel
// flag meanwhile.
//
// A pattern is "MASK" (in the current folder) or "FOLDER/MASK"; the mask's '*' and '?' match
// without regard to case. Names come in folder order, sorted. The walks never change the
// process's current folder (other threads use it), follow links to folders but enter each folder
// once, and skip what cannot be read. Skipping recycle folders leaves out the folders at the root
// of a file system whose names begin with "recycle" or ".Trash" (any case), and all below them.
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace foundation {

// Gets a file's name, or its full path when asked; returns 0 to stop the walk.
using FileWalkCallback = std::function<int(const std::string& nameOrPath)>;

// Calls back for every match in the pattern's folder, folders included. 1, or 0 when the
// callback stopped the walk.
int ForEachFile(const std::string& pattern, const FileWalkCallback& callback, bool fullPath);

// The pattern's folder and, with recurse, every folder below it, each with the pattern's mask.
// Stops when the callback stops.
void SearchFilesRecursive(const std::string& pattern, const FileWalkCallback& callback, bool recurse, bool fullPath,
                          bool skipRecycle);

// As SearchFilesRecursive, and stops once the cancel flag is set. Without a cancel flag only
// the pattern's own folder is walked.
void SearchFilesCancelable(const std::string& pattern, const FileWalkCallback& callback, const std::atomic<bool>* cancel,
                           bool recurse, bool fullPath, bool skipRecycle);

// How a walk over the user's disks ended.
enum class TreeWalkEnd { kFinished, kStopped, kCancelled, kNotEntered };
// Why a start folder was not entered.
enum class StartRefusal { kNotFullPath, kMissing, kNotAFolder, kUnreadable };
struct UnenteredStart {
  std::string folder;  // as the walk was given it
  StartRefusal why;
};

// A walk over the user's disks for the organizer's scans, from absolute start folders. It
// never changes the current folder, follows no folder links, enters each folder once across
// all its starts, skips trash folders (names beginning ".Trash", any case, and the user's
// ~/.local/share/Trash) and stays out of /proc, /sys, /dev and /run. The callback gets the full
// path of every file (not folder) whose name matches the mask; its 0 stops the whole walk. The
// cancel flag (may be null) is read before each file and folder. Runs on the calling thread and
// dispatches nothing: a walk on the user-interface thread belongs on a thread of its own.
class FolderTreeWalk {
 public:
  FolderTreeWalk(std::string mask, FileWalkCallback callback, const std::atomic<bool>* cancel);
  // kNotEntered when start cannot be opened (nothing is walked then; Unentered says why).
  TreeWalkEnd Walk(const std::string& start);
  // The starts not entered so far, in the order they were given.
  const std::vector<UnenteredStart>& Unentered() const { return m_unentered; }
  // Folders entered so far over all walks.
  size_t FoldersEntered() const { return m_entered.size(); }
  // Matching files and folders passed over because their names have no form in the user's code
  // page (the player could not open them), as full paths in the code page, for a report.
  const std::vector<std::string>& Unrepresentable() const { return m_unrepresentable; }

 private:
  bool Descend(const std::string& folder);
  bool Skipped(const std::string& folder, const std::string& name) const;

  std::string m_mask;
  FileWalkCallback m_callback;
  const std::atomic<bool>* m_cancel;
  std::string m_userTrash;  // with a trailing separator; empty without a home folder
  TreeWalkEnd m_end = TreeWalkEnd::kFinished;
  std::set<platform::FileIdentity> m_entered;
  std::vector<std::string> m_unrepresentable;
  std::vector<UnenteredStart> m_unentered;
};

}  // namespace foundation

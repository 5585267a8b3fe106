#pragma once
// A file about to be written over, kept under a second name beside it until the change it is
// part of stands (the kept file goes) or is taken back (the kept file is renamed over what was
// written). The second name is a hard link, which needs no room on a full disk, or a copy where
// the file system has no links; it is named as a temporary file of this process
// (unfinished_writes.h), so a clean-up removes one that a killed process left.
#include <string>

namespace platform {

class FileKeptAside {
 public:
  FileKeptAside() = default;
  // Lets the kept file go unless PutBack took it back.
  ~FileKeptAside();
  FileKeptAside(const FileKeptAside&) = delete;
  FileKeptAside& operator=(const FileKeptAside&) = delete;

  // Keeps the file at path as it stands. With no file there, nothing is kept, and PutBack
  // removes what is written there later. False, nothing kept, when a file is there and could
  // not be kept.
  bool Keep(const std::string& path);
  // Makes path again what it was when it was kept: the kept file renamed over it, or, when there
  // was none, whatever is there now removed. Nothing happens without a Keep. False when the
  // rename or the removal failed.
  bool PutBack();

 private:
  void LetGo();

  bool m_keeping = false;
  std::string m_path;   // the file system's form
  std::string m_aside;  // empty: there was no file at m_path
};

}  // namespace platform

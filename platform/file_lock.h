#pragma once
// An exclusive lock on a file, shared by every process that locks the same path (flock). The
// kernel releases it when the holder ends in whatever way, so a killed process never leaves a
// lock behind.
#include <string>

namespace platform {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when needed and locks it; with wait it blocks until the lock is free,
  // without it fails at once when another holder has it. False when the file cannot be opened
  // or the lock is taken.
  bool Acquire(const std::string& path, bool wait);
  void Release();
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace platform

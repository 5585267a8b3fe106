#pragma once
// An exclusive lock on a file, shared by every process that locks the same path (flock). The
// kernel releases it when the holder ends in whatever way, so a killed process never leaves a
// lock behind.
#include <chrono>
#include <string>

namespace platform {

// How long a lock that waits waits for its holder: every holder keeps it for one short read or
// write, so a lock still held after this belongs to a process that is stopped or hung.
inline constexpr std::chrono::milliseconds kFileLockWait{10000};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the file when needed and locks it; with wait it waits up to kFileLockWait for the
  // lock to be free, without it fails at once when another holder has it. False when the file
  // cannot be opened or the lock is taken (errno EWOULDBLOCK).
  bool Acquire(const std::string& path, bool wait) { return AcquireWithin(path, wait ? kFileLockWait : std::chrono::milliseconds{0}); }
  // The same with a wait of its own.
  bool AcquireWithin(const std::string& path, std::chrono::milliseconds wait);
  // A folder's own lock, at once or not at all: no file is made for it. False when the folder
  // cannot be opened or another holder has it.
  bool AcquireFolder(const std::string& folder);
  void Release();
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace platform

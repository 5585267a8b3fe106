#pragma once
// Test helper: waits until files exist, or a file holds a text, woken by the kernel's notices of
// changes in the folders on their way (inotify), under one bound for the whole wait. A folder not
// made yet is waited for through the nearest folder above it that is there.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// Waits for a notice on notices until the deadline and reads away what came (the notices only
// wake the next look: what they say is not used); false once the deadline has passed.
inline bool AwaitNotice(int notices, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  if (left <= 0) return false;
  pollfd ready{notices, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX))) <= 0) return true;
  alignas(inotify_event) char buffer[4096];
  while (read(notices, buffer, sizeof buffer) > 0) {
  }
  return true;
}

// True once every one of paths exists; false when totalMs passed first (or no watch could be
// set). A file counts from its name's appearance: a writer that renames a finished file into
// place, or creates it whole, is seen only once it is complete.
inline bool WaitForFilesToExist(const std::vector<std::filesystem::path>& paths, int totalMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
  const int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notices < 0) return false;
  constexpr uint32_t kChanges = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  bool all = false;
  for (;;) {
    // The watches are set before the look, so that nothing made after the look goes unnoticed.
    bool watched = true;
    for (const std::filesystem::path& path : paths) {
      std::filesystem::path folder = path.parent_path();
      std::error_code error;
      while (!folder.empty() && !std::filesystem::is_directory(folder, error) && folder != folder.parent_path()) folder = folder.parent_path();
      watched &= inotify_add_watch(notices, folder.c_str(), kChanges) >= 0;
    }
    all = std::all_of(paths.begin(), paths.end(), [](const std::filesystem::path& path) {
      std::error_code error;
      return std::filesystem::exists(path, error);
    });
    if (all || !watched || !AwaitNotice(notices, deadline)) break;
  }
  close(notices);
  return all;
}

// True once done holds of the text of the file at path; false when totalMs passed first (or no
// watch could be set). Woken by the kernel's notices of writes in the file's folder, under one
// bound for the whole wait: for a log another process appends to.
inline bool WaitForFileText(const std::filesystem::path& path, const std::function<bool(const std::string&)>& done, int totalMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
  const int notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notices < 0) return false;
  // Set before the first look, so that no write after it goes unnoticed.
  const bool watched = inotify_add_watch(notices, path.parent_path().c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO) >= 0;
  bool held = false;
  while (watched) {
    std::ifstream in(path);
    held = done(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (held || !AwaitNotice(notices, deadline)) break;
  }
  close(notices);
  return held;
}

}  // namespace testsupport

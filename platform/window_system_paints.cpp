/*
 * Makes the toolkit send window pixels over the X connection by setting QT_XCB_NO_MITSHM. It
 * remembers whether this process set the variable, so programs it starts get the environment
 * without that entry.
 */
#include "platform/window_system_paints.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
// Whether the variable is this process's choice rather than the user's.
std::atomic<bool> g_chosenHere{false};

}  // namespace

void SendWindowPixelsThroughConnection() {
  if (std::getenv(kNoSharedMemory) != nullptr) return;
  // Only a successful setenv marks the choice as this process's own.
  if (setenv(kNoSharedMemory, "1", 1) == 0) g_chosenHere = true;
}

std::vector<char*> ChildEnvironment() {
  const bool chosenHere = g_chosenHere;
  const size_t nameLength = sizeof kNoSharedMemory - 1;
  std::vector<char*> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    // The name must be followed by '=', so longer names that share its prefix are kept.
    const bool ours = std::strncmp(*entry, kNoSharedMemory, nameLength) == 0 && (*entry)[nameLength] == '=';
    if (!(chosenHere && ours)) entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

}  // namespace platform

/*
 * Posts the registered drive-override message to every top-level window, once per CD-ROM drive
 * letter. The letters come from a settable source that a mutex guards, or from the system when
 * none is set.
 */
#include "cdrecord/drive_override_broadcast.h"

#include "platform/cdrom_drives.h"
#include "platform/mutex.h"
#include "platform/registered_messages.h"
#include "platform/window_messages.h"

namespace cdrecord {

namespace {

platform::Mutex g_sourceLock;
std::function<std::vector<char>()> g_letterSource GUARDED_BY(g_sourceLock);

std::vector<char> CdRomLetters() {
  std::function<std::vector<char>()> source;
  {
    platform::MutexLock lock(g_sourceLock);
    // The source is copied under the lock and called after the lock is released, so it runs
    // without holding the lock.
    source = g_letterSource;
  }
  return source ? source() : platform::GetCdRomDriveLetters();
}

}  // namespace

void BroadcastDriveOverride(platform::LPARAM state) {
  const platform::UINT message = platform::RegisterWindowMessage(kDriveOverrideMessageName);
  // The letter is widened as unsigned char, so it always adds a non-negative amount to the base.
  for (char letter : CdRomLetters())
    platform::PostMessage(platform::HWND_BROADCAST, message, kDriveOverrideBase + static_cast<unsigned char>(letter), state);
}

void SetCdRomLetterSource(std::function<std::vector<char>()> source) {
  platform::MutexLock lock(g_sourceLock);
  g_letterSource = std::move(source);
}

}  // namespace cdrecord

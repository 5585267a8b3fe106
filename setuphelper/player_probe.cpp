/*
 * Judges whether an edition runs by whether any edition's named mutex exists, and closes player
 * windows by matching the titles of other processes' top-level windows against the prefixes.
 */
#include "setuphelper/player_probe.h"

#include "platform/named_mutex.h"
#include "platform/process_windows.h"

namespace setuphelper {

bool IsPlayerRunning() {
  for (const char* name : kPlayerEditionNames) {
    if (platform::NamedMutex::Exists(name)) return true;
  }
  return false;
}

bool IsPlayerWindowTitle(std::string_view title) {
  // substr tolerates shorter titles, and a prefix may match anywhere within the examined part, not
  // only at its start.
  const std::string_view examined = title.substr(0, platform::kRemoteTitleLength);
  for (const char* prefix : kPlayerTitlePrefixes) {
    if (examined.find(prefix) != std::string_view::npos) return true;
  }
  return false;
}

void ShutdownPlayerWindows() {
  for (const platform::OtherProcessWindow& window : platform::EnumOtherProcessWindows()) {
    if (IsPlayerWindowTitle(window.title)) platform::PostMessageToOtherProcess(window, platform::WM_CLOSE, 0, 0);
  }
}

}  // namespace setuphelper

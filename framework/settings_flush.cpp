#include "framework/settings_flush.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <utility>

#include "framework/command_ids.h"
#include "framework/message_box.h"
#include "platform/registry.h"

namespace framework {

namespace {

// Whether the user was told that the settings could not be saved, since the last flush that
// saved them. Application thread only.
bool g_toldOfFailure = false;

// The changes stay pending: the next write and the end of the program try again. A save that
// fails is told once, not at every later change, until one succeeds.
void Flush() {
  const platform::RegistryFlushResult result = platform::FlushRegistryStore();
  if (result.written) {
    g_toldOfFailure = false;
    return;
  }
  if (std::exchange(g_toldOfFailure, true)) return;
  const char* reason = std::strerror(result.error);
  std::fprintf(stderr, "tavoro: the settings could not be saved to %s (%s); they are tried again at the next change\n",
               result.failedPath.c_str(), reason);
  MessageBoxFormatted(AFX_IDP_SETTINGS_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION, result.failedPath, reason);
}

// At the end there is no later try: a failure is told as a loss, even when a failure was told
// while the program ran.
void FlushAtEnd() {
  const platform::RegistryFlushResult result = platform::FlushRegistryStore();
  if (result.written) return;
  const char* reason = std::strerror(result.error);
  std::fprintf(stderr, "tavoro: the settings could not be saved to %s (%s); the changes since the last save are lost\n",
               result.failedPath.c_str(), reason);
  MessageBoxFormatted(AFX_IDP_SETTINGS_LOST, MB_OK | MB_ICONEXCLAMATION, result.failedPath, reason);
}

// Any thread: the flush is queued on the application's thread, once per burst of writes. Before
// the application object exists there is no loop to flush from: the next write asks again.
bool FlushSoon() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  return QMetaObject::invokeMethod(
      application, [application] { QTimer::singleShot(kSettingsFlushDelayMs, application, Flush); }, Qt::QueuedConnection);
}

}  // namespace

void FlushSettingsSoonAfterWrites(bool on) { platform::SetRegistryPendingListener(on ? FlushSoon : nullptr); }

void FlushSettingsAtEnd() { FlushAtEnd(); }

}  // namespace framework

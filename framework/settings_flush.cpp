#include "framework/settings_flush.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "platform/registry.h"

namespace framework {

namespace {

void Flush() {
  if (platform::FlushRegistryStore()) return;
  // The changes stay pending: the next write and the end of the program try again.
  static bool told = false;  // application thread only
  if (!std::exchange(told, true))
    std::fprintf(stderr, "The settings could not be written to %s; they are tried again at the next change.\n",
                 platform::RegistryStoreFolder().c_str());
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

}  // namespace framework

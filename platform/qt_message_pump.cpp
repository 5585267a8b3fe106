#include "platform/qt_message_pump.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/message_queue.h"
#include "platform/qt_pump/qt_pump_entries.h"
#include "platform/shared_library.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

namespace platform {

namespace {

// Qt Core's file name as the dynamic linker knows it once a program has loaded it.
constexpr const char* kQtCoreLibrary = "libQt6Core.so.6";
constexpr const char* kQtPumpModule = "libtavoro_qt_pump.so";

// The module's file: beside this library.
std::string QtPumpModulePath() {
  const std::optional<LoadedModule> module = ModuleContaining(reinterpret_cast<const void*>(&QtPumpModulePath));
  if (!module || module->file.empty()) return kQtPumpModule;
  const std::string& self = module->file;
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? kQtPumpModule : self.substr(0, slash + 1) + kQtPumpModule;
}

// The Qt pump's entries once Qt Core is in the process, else null. Only a program that loaded Qt
// can have an application object, so the others never load Qt through us. The module stays loaded
// for the life of the process, as a linked library would.
const QtPumpEntries* QtPump() {
  static std::atomic<const QtPumpEntries*> s_entries{nullptr};
  if (const QtPumpEntries* entries = s_entries.load(std::memory_order_acquire)) return entries;
  void* qt = dlopen(kQtCoreLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (!qt) return nullptr;
  dlclose(qt);  // the reference the look-up took; the program's own keeps Qt loaded
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    const std::string path = QtPumpModulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entries = module ? reinterpret_cast<decltype(&tavoro_qt_pump_entries)>(dlsym(module, "tavoro_qt_pump_entries"))
                          : nullptr;
    if (!entries) {
      // Without it a window's messages would never reach it: the installation is broken.
      const char* reason = dlerror();
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reason ? reason : "no entry point");
      std::abort();
    }
    s_entries.store(entries(), std::memory_order_release);
  });
  return s_entries.load(std::memory_order_acquire);
}

}  // namespace

void InstallQtPumpIfRunning(ThreadMessageQueue& queue) {
  if (const QtPumpEntries* qt = QtPump()) qt->install(queue);
}

int RunMessageLoop() {
  int code = 0;
  if (const QtPumpEntries* qt = QtPump(); qt && qt->runMessageLoop(code)) return code;
  MSG message;
  while (GetMessage(message, nullptr)) DispatchMessage(message);
  return static_cast<int>(message.wParam);
}

void WaitAndPumpMessages(int64_t timeoutMs) {
  const QtPumpEntries* qt = QtPump();
  if (!qt || !qt->waitAndPump(timeoutMs)) WaitMessage(timeoutMs);
  PumpWaitingMessages();
}

void TakeInWindowSystemEvents() {
  if (const QtPumpEntries* qt = QtPump()) qt->takeInWindowSystemEvents(false);
}

namespace {
// The UserInputWhileBusy scopes alive on this thread.
thread_local int t_inputWhileBusy = 0;
}  // namespace

UserInputWhileBusy::UserInputWhileBusy() { ++t_inputWhileBusy; }
UserInputWhileBusy::~UserInputWhileBusy() { --t_inputWhileBusy; }

bool KeepWindowsPaintedWhileBusy() {
  // Only a thread whose queue Qt's loop runs has windows to paint; any other (a device library's
  // caller on a worker thread) is never let into Qt.
  const auto queue = ThreadMessageQueue::ForThread(CurrentThreadId());
  if (!queue || !queue->Pump()) return false;
  const QtPumpEntries* qt = QtPump();
  return qt && qt->takeInWindowSystemEvents(t_inputWhileBusy > 0);
}

void PumpWaitingMessages() {
  if (const QtPumpEntries* qt = QtPump()) qt->pumpQtEvents();
  auto queue = ThreadMessageQueue::ForCurrentThread();
  MSG message;
  while (queue->Peek(message, nullptr, true)) {
    if (message.message == WM_QUIT) {
      queue->PostQuit(static_cast<int>(message.wParam));
      return;
    }
    DispatchMessage(message);
  }
}

}  // namespace platform

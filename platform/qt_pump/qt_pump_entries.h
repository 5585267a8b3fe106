#pragma once
// The entry points of libtavoro_qt_pump.so, the part of the message loops that runs inside Qt's
// event loop. The platform library loads it only in a process that has Qt Core loaded already, so
// that programs without windows (the converters, the command-line tools) never load Qt at all.
#include <cstdint>

namespace platform {

class ThreadMessageQueue;

// Each call but install answers false when the calling thread has no Qt pump (no Qt application
// object, or a thread without Qt's event dispatcher): the caller then runs its plain loop.
struct QtPumpEntries {
  void (*install)(ThreadMessageQueue& queue);
  bool (*runMessageLoop)(int& quitCode);
  bool (*waitAndPump)(int64_t timeoutMs);
  bool (*pumpQtEvents)();
  // The window system's news and painting; the user's input as well when withInput is set.
  bool (*takeInWindowSystemEvents)(bool withInput);
};

}  // namespace platform

// The one symbol the module exports.
extern "C" const platform::QtPumpEntries* tavoro_qt_pump_entries();

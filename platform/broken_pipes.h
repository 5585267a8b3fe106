#pragma once
// A sound device may copy what it plays into a program or a FIFO (alsa-lib's file plugin), on the
// player's own threads. When that reader goes away, a write into the pipe must fail with EPIPE,
// which the sound stream reports, rather than end the whole process by SIGPIPE.
#include <spawn.h>

namespace platform {

// SIGPIPE is ignored from here on, unless the program set an action of its own. Any thread, once.
void IgnoreBrokenPipes();

// Attributes for posix_spawn that give the started program SIGPIPE's default action back: an
// ignored signal stays ignored across exec, and a program of the desktop expects the default.
class ChildSignalDefaults {
 public:
  ChildSignalDefaults();
  ~ChildSignalDefaults();
  ChildSignalDefaults(const ChildSignalDefaults&) = delete;
  ChildSignalDefaults& operator=(const ChildSignalDefaults&) = delete;
  // Null when the attributes could not be made: the program is then started without them.
  const posix_spawnattr_t* Get() const { return m_ready ? &m_attributes : nullptr; }

 private:
  posix_spawnattr_t m_attributes;
  bool m_ready = false;
};

}  // namespace platform

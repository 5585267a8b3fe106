#pragma once
// A write that fails comes back to its caller as an error, which it reports, rather than ending
// the whole process by a signal:
// - SIGPIPE when the reader of a pipe has gone. A sound device may copy what it plays into a
//   program or a FIFO (alsa-lib's file plugin), on the player's own threads; the write then fails
//   with EPIPE, which the sound stream reports.
// - SIGXFSZ when a file would outgrow the user's file-size limit (ulimit -f). The write then fails
//   with EFBIG and takes the same path as on a full disk.
#include <spawn.h>

namespace platform {

// SIGPIPE is ignored from here on, unless the program set an action of its own. Any thread, once.
void IgnoreBrokenPipes();
// The same for SIGXFSZ; every opening of a file for writing in this layer calls it.
void IgnoreFileSizeLimitSignal();

// Attributes for posix_spawn that give the started program both signals' default actions back: an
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

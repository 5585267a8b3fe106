/*
 * Sets SIGPIPE and SIGXFSZ to be ignored, each at most once per process, unless an action is
 * already set, and builds posix_spawn attributes that give started children both signals' defaults
 * back.
 */
#include "platform/write_failure_signals.h"

#include <signal.h>

#include <mutex>

namespace platform {
namespace {

void IgnoreUnlessHandled(int signal) {
  struct sigaction current {};
  // Only a default action is replaced; a handler or an earlier ignore stays, and a failed query
  // changes nothing.
  if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, nullptr);
}

}  // namespace

void IgnoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { IgnoreUnlessHandled(SIGPIPE); });
}

void IgnoreFileSizeLimitSignal() {
  static std::once_flag once;
  std::call_once(once, [] { IgnoreUnlessHandled(SIGXFSZ); });
}

ChildSignalDefaults::ChildSignalDefaults() {
  if (posix_spawnattr_init(&m_attributes) != 0) return;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  m_ready = posix_spawnattr_setsigdefault(&m_attributes, &defaults) == 0 &&
            posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF) == 0;
  // Destroyed here on failure, so the destructor destroys only when m_ready holds.
  if (!m_ready) posix_spawnattr_destroy(&m_attributes);
}

ChildSignalDefaults::~ChildSignalDefaults() {
  if (m_ready) posix_spawnattr_destroy(&m_attributes);
}

}  // namespace platform

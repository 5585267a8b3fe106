#pragma once
// The system's font configuration (fontconfig's files, some fifty on a desktop, and its font
// caches) read on a thread of its own while the program goes on loading its window toolkit.
// The toolkit's first measured text then finds it read, where it would otherwise read it on the
// user-interface thread before the first window could be painted. The library keeps one
// configuration per process, the first it finishes, so a read that comes too late costs only
// time on this thread.
// One preload per process, made and destroyed on one thread; Await is called on that thread.
// While the read runs, the process's locale and environment must not change (the library reads
// both): the toolkit's application object, which sets the locale, is made after Await.
#include <cstdint>

namespace platform {

class FontConfigurationPreload {
 public:
  // Loads the library and starts the read, unless a preload exists already (this one then does
  // nothing); without the library nothing is started.
  FontConfigurationPreload();
  // Waits for the read to end (at most kFontPreloadWaitMs) and forgets the thread if it has
  // not.
  ~FontConfigurationPreload();
  FontConfigurationPreload(const FontConfigurationPreload&) = delete;
  FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

  // Waits up to timeoutMs for a preload's read to end: true once none runs. Without a preload
  // it returns at once.
  static bool Await(int64_t timeoutMs);

 private:
  bool m_started = false;
};

// How long the toolkit's start, and the preload's end, wait for the read: it takes milliseconds
// when the font caches are current, seconds when they must be rebuilt.
inline constexpr int64_t kFontPreloadWaitMs = 5000;

}  // namespace platform

#include "platform/font_configuration_preload.h"

#include <dlfcn.h>

#include "platform/thread.h"

namespace platform {

namespace {

// The preload's thread; only the thread that made the preload uses this.
Thread* g_preloadThread = nullptr;

// The library as the toolkit loads it; it stays loaded for the toolkit.
constexpr const char* kFontConfigLibrary = "libfontconfig.so.1";

void ReadFontConfiguration() {
  NameCurrentThread("font preload");
  void* library = dlopen(kFontConfigLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  // FcInit: loads the default configuration and the font lists once per process.
  using InitFunction = int (*)();
  if (auto init = reinterpret_cast<InitFunction>(dlsym(library, "FcInit"))) init();
}

}  // namespace

FontConfigurationPreload::FontConfigurationPreload() {
  if (g_preloadThread) return;
  auto thread = new Thread();
  if (!thread->Start(ReadFontConfiguration)) {
    delete thread;
    return;
  }
  g_preloadThread = thread;
  m_started = true;
}

FontConfigurationPreload::~FontConfigurationPreload() {
  if (!m_started) return;
  if (!g_preloadThread->Join(kFontPreloadWaitMs)) g_preloadThread->Detach();
  delete g_preloadThread;
  g_preloadThread = nullptr;
}

bool FontConfigurationPreload::Await(int64_t timeoutMs) { return !g_preloadThread || g_preloadThread->Join(timeoutMs); }

}  // namespace platform

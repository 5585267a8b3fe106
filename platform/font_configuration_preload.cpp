#include "platform/font_configuration_preload.h"

#include <dlfcn.h>

#include "platform/thread.h"

namespace platform {

namespace {

// The preload's thread; only the thread that made the preload uses this.
Thread* g_preloadThread = nullptr;

// The library by the name the toolkit loads it under.
constexpr const char* kFontConfigLibrary = "libfontconfig.so.1";

using InitFunction = int (*)();

// FcInit of the library, which stays loaded for the toolkit; null without it.
InitFunction LoadFontConfigInit() {
  void* library = dlopen(kFontConfigLibrary, RTLD_NOW | RTLD_LOCAL);
  return library ? reinterpret_cast<InitFunction>(dlsym(library, "FcInit")) : nullptr;
}

}  // namespace

FontConfigurationPreload::FontConfigurationPreload() {
  if (g_preloadThread) return;
  // The library is loaded here, not on the thread: a load waits for any other, and the program
  // module's load that follows would hold the thread up until it ends.
  const InitFunction init = LoadFontConfigInit();
  if (!init) return;
  auto thread = new Thread();
  if (!thread->Start([init] {
        NameCurrentThread("font preload");
        init();  // the default configuration and the font lists, once per process
      })) {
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

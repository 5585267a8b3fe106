// The library's entry point: the instance is created when the library is first loaded into the
// process and deleted when it is unloaded.
#include <new>
#include <optional>

#include "cdrdevice/cdr_device.h"
#include "platform/shared_library.h"

CCDRDEVICE* g_pCDRDev = nullptr;

namespace {

// The attach record: the module saved at the first attach, and the attach count.
const void* g_module = nullptr;
int g_attachCount = 0;

__attribute__((constructor)) void OnProcessAttach() {
  if (g_module) return;
  const std::optional<platform::LoadedModule> module =
      platform::ModuleContaining(reinterpret_cast<const void*>(&OnProcessAttach));
  g_module = module ? module->base : &g_attachCount;
  g_pCDRDev = new (std::nothrow) CCDRDEVICE;
  ++g_attachCount;
}

__attribute__((destructor)) void OnProcessDetach() {
  if (--g_attachCount == 0 && g_pCDRDev) {
    delete g_pCDRDev;
    g_pCDRDev = nullptr;
  }
}

}  // namespace

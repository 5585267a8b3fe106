// The entry points of libwnaspi32.so, the ASPI transport that Dravik loads by name.
#include <cstdlib>
#include <memory>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/backend_choice.h"

#define ASPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Chosen when the library is loaded and destroyed when it is unloaded.
const std::unique_ptr<aspi::Backend> g_chosen = aspi::ChooseBackend(std::getenv("TAVORO_ASPI"));
// A backend the host process installed in place of the chosen one (test doubles).
aspi::Backend* g_installed = nullptr;

aspi::Backend& Current() { return g_installed ? *g_installed : *g_chosen; }

}  // namespace

ASPI_EXPORT uint32_t GetASPI32SupportInfo() { return Current().SupportInfo(); }

ASPI_EXPORT uint32_t SendASPI32Command(void* request) { return aspi::DispatchRequest(Current(), request); }

// Puts backend (owned by the caller, null to go back to the chosen one) in place of the chosen
// backend for as long as this library stays loaded. Called while no request is outstanding.
ASPI_EXPORT void InstallASPIBackend(aspi::Backend* backend) { g_installed = backend; }

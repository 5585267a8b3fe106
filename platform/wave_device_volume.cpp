// The wave-output device's volume, shared by every stream of the process and kept in the user's
// registry between runs.
#include <atomic>
#include <mutex>

#include "platform/registry.h"
#include "platform/wave_out.h"

namespace platform {
namespace {

constexpr uint32_t kFullVolume = 0xFFFFFFFFu;

std::atomic<uint32_t> g_deviceVolume{kFullVolume};
std::once_flag g_loaded;

void LoadStoredVolume() {
  std::call_once(g_loaded, [] {
    const std::optional<RegistryKey> key = RegistryKey::Open(RegistryRoot::CurrentUser, WaveOut::kDeviceVolumeKey);
    if (!key) return;
    if (const std::optional<uint32_t> stored = key->QueryDword(WaveOut::kDeviceVolumeValue)) g_deviceVolume.store(*stored);
  });
}

}  // namespace

WaveResult WaveOut::GetMapperVolume(uint32_t& volume) {
  LoadStoredVolume();
  volume = g_deviceVolume.load();
  return kWaveOk;
}

WaveResult WaveOut::SetMapperVolume(uint32_t volume) {
  LoadStoredVolume();
  if (g_deviceVolume.exchange(volume) == volume) return kWaveOk;
  // Written to the store at its next flush, at the latest when the program ends.
  const std::optional<RegistryKey> key = RegistryKey::Create(RegistryRoot::CurrentUser, kDeviceVolumeKey);
  if (!key || !key->SetDword(kDeviceVolumeValue, volume)) return kWaveError;
  return kWaveOk;
}

}  // namespace platform

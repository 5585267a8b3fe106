#pragma once
// Test helper for tests that set a volume: the sound device's volume belongs to the process and
// is kept in the user's registry, so such a test keeps it in a registry store of its own and
// leaves the device at full volume for the tests after it.
#include "platform/wave_out.h"
#include "tests/support/registry_sandbox.h"

namespace testsupport {

class DeviceVolumeSandbox {
 public:
  DeviceVolumeSandbox() = default;
  ~DeviceVolumeSandbox() { platform::WaveOut::SetMapperVolume(kFullVolume); }
  DeviceVolumeSandbox(const DeviceVolumeSandbox&) = delete;
  DeviceVolumeSandbox& operator=(const DeviceVolumeSandbox&) = delete;

  static constexpr uint32_t kFullVolume = 0xFFFFFFFFu;

 private:
  RegistrySandbox m_registry;
};

}  // namespace testsupport

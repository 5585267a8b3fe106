#include "app/program_version.h"

#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

std::string ProgramVersionShort() {
  const auto module = framework::AppResourceModule();
  const framework::VersionResource* version = module ? module->FindVersion(VS_VERSION_INFO) : nullptr;
  if (!version) return {};
  const uint16_t* v = version->fileVersion;
  return std::to_string(v[0]) + "." + std::to_string(v[1] * 256 + v[2]) + "." + std::to_string(v[3]);
}

}  // namespace app

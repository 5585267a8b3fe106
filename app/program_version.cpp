#include "app/program_version.h"

#include "app/faceplate/faceplate_manager.h"
#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

std::string ProgramVersionShort() {
  // The module the faceplate manager loads resources from, else the program's.
  CFaceplateManager* manager = TheFaceplateManager();
  auto module = manager ? manager->GetResourceHandle() : nullptr;
  if (!module) module = framework::AppResourceModule();
  const framework::VersionResource* version = module ? module->FindVersion(VS_VERSION_INFO) : nullptr;
  if (!version) return {};
  const uint16_t* v = version->fileVersion;
  return std::to_string(v[0]) + "." + std::to_string(v[1] * 256 + v[2]) + "." + std::to_string(v[3]);
}

}  // namespace app

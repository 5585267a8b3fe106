#pragma once
// The program's compiled resources as the application's module while the object lives; the
// module that was set before comes back at its end.
#include <memory>
#include <string>

#include "framework/resource/resource_module.h"
#include "resources/player_resources.h"

namespace organizertest {

class PlayerResourcesScope {
 public:
  PlayerResourcesScope() : m_saved(framework::AppResourceModule()) {
    std::string error;
    framework::SetAppResourceModule(framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error));
  }
  ~PlayerResourcesScope() { framework::SetAppResourceModule(m_saved); }
  PlayerResourcesScope(const PlayerResourcesScope&) = delete;
  PlayerResourcesScope& operator=(const PlayerResourcesScope&) = delete;

 private:
  std::shared_ptr<const framework::ResourceModule> m_saved;
};

}  // namespace organizertest

#pragma once
// The application's resource module replaced for the lifetime of the object, and the module set
// before put back at its end, however the test leaves the scope (a failed ASSERT among them).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "framework/resource/resource_module.h"

namespace testsupport {

class AppResourceModuleScope {
 public:
  explicit AppResourceModuleScope(std::shared_ptr<const framework::ResourceModule> module)
      : m_earlier(framework::AppResourceModule()) {
    framework::SetAppResourceModule(std::move(module));
  }
  ~AppResourceModuleScope() { framework::SetAppResourceModule(m_earlier); }
  AppResourceModuleScope(const AppResourceModuleScope&) = delete;
  AppResourceModuleScope& operator=(const AppResourceModuleScope&) = delete;

 private:
  std::shared_ptr<const framework::ResourceModule> m_earlier;
};

// A module of compiled resources (as a resource library of the build holds them); null, with
// the reason written to the error output, when they do not read.
inline std::shared_ptr<const framework::ResourceModule> CompiledModule(std::span<const uint8_t> compiled) {
  std::string error;
  auto module = framework::ResourceModule::FromCompiled(compiled, error);
  if (!module) std::fprintf(stderr, "the compiled resources do not read: %s\n", error.c_str());
  return module;
}

// The application's module as it is now (an empty one when none is set) with one text of its
// string table given another value, as another build of the program's resources would have it.
inline std::shared_ptr<const framework::ResourceModule> AppModuleWithString(uint32_t id, std::string text) {
  const auto now = framework::AppResourceModule();
  framework::ResourceSet resources = now ? now->Resources() : framework::ResourceSet{};
  resources.strings[id] = std::move(text);
  return std::make_shared<const framework::ResourceModule>(std::move(resources));
}

}  // namespace testsupport

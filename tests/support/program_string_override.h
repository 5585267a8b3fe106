#pragma once
// Gives one text of the program's string table another value for the lifetime of the object, as
// another build of the program's resources would, and puts the earlier table back.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/resource/resource_module.h"

namespace testsupport {

class ProgramStringOverride {
 public:
  ProgramStringOverride(uint32_t id, std::string text) : m_earlier(framework::AppResourceModule()) {
    framework::ResourceSet resources = m_earlier ? m_earlier->Resources() : framework::ResourceSet{};
    resources.strings[id] = std::move(text);
    framework::SetAppResourceModule(std::make_shared<const framework::ResourceModule>(std::move(resources)));
  }
  ~ProgramStringOverride() { framework::SetAppResourceModule(m_earlier); }
  ProgramStringOverride(const ProgramStringOverride&) = delete;
  ProgramStringOverride& operator=(const ProgramStringOverride&) = delete;

 private:
  std::shared_ptr<const framework::ResourceModule> m_earlier;
};

}  // namespace testsupport

#pragma once
// A module's compiled resources, found by id, and the module the program loads its resources
// from (set once at start by the program, by a library for its own resources, or by a test).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "framework/resource/resource_types.h"

namespace framework {

class ResourceModule {
 public:
  // Reads compiled resources (as tavoro_rc emits them); null with the reason when malformed.
  static std::shared_ptr<const ResourceModule> FromCompiled(std::span<const uint8_t> compiled, std::string& error);
  explicit ResourceModule(ResourceSet resources) : m_resources(std::move(resources)) {}

  const std::string* FindString(uint32_t id) const { return Find(m_resources.strings, id); }
  const MenuResource* FindMenu(uint32_t id) const { return Find(m_resources.menus, id); }
  const DialogResource* FindDialog(uint32_t id) const { return Find(m_resources.dialogs, id); }
  const std::vector<AcceleratorResource>* FindAccelerators(uint32_t id) const { return Find(m_resources.accelerators, id); }
  const std::vector<uint8_t>* FindBitmap(uint32_t id) const { return Find(m_resources.bitmaps, id); }
  const std::vector<uint8_t>* FindIcon(uint32_t id) const { return Find(m_resources.icons, id); }
  const std::vector<uint8_t>* FindCursor(uint32_t id) const { return Find(m_resources.cursors, id); }
  const VersionResource* FindVersion(uint32_t id) const { return Find(m_resources.versions, id); }
  const ResourceSet& Resources() const { return m_resources; }

 private:
  template <typename Map>
  static const typename Map::mapped_type* Find(const Map& map, uint32_t id) {
    auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
  }
  ResourceSet m_resources;
};

// The program's resource module; null until set. Any thread may call these.
void SetAppResourceModule(std::shared_ptr<const ResourceModule> module);
std::shared_ptr<const ResourceModule> AppResourceModule();

// String id from the program's module: true with the text, false (text emptied) when absent.
bool LoadString(uint32_t id, std::string& text);
// The text of string id; empty when the string is absent.
std::string LoadText(uint32_t id);
// The text of string id with "%1" and "%2" replaced by the arguments (AfxFormatString1/2);
// empty when the string is absent.
std::string FormatString(uint32_t id, const std::string& arg1, const std::string& arg2 = std::string());
// Replaces "%1" and "%2" in a text.
std::string ReplaceArguments(const std::string& text, const std::string& arg1, const std::string& arg2);

}  // namespace framework

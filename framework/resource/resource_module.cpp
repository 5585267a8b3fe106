/*
 * Holds the program's resource module behind a mutex and reads strings from it. FromCompiled turns
 * a compiled binary into a ResourceSet, or returns null with the reason. SetAppResourceModule
 * installs the module. LoadString, LoadText and FormatString each copy the shared pointer under
 * the lock before reading, so a module replaced in the meantime stays alive while its text is
 * copied.
 */
#include "framework/resource/resource_module.h"

#include "platform/mutex.h"


namespace framework {

namespace {

platform::Mutex g_moduleMutex;
std::shared_ptr<const ResourceModule> g_appModule GUARDED_BY(g_moduleMutex);

}  // namespace

std::shared_ptr<const ResourceModule> ResourceModule::FromCompiled(std::span<const uint8_t> compiled, std::string& error) {
  ResourceSet resources;
  if (!DeserializeResources(compiled.data(), compiled.size(), resources, error)) return nullptr;
  return std::make_shared<const ResourceModule>(std::move(resources));
}

void SetAppResourceModule(std::shared_ptr<const ResourceModule> module) {
  platform::MutexLock guard(g_moduleMutex);
  g_appModule = std::move(module);
}

std::shared_ptr<const ResourceModule> AppResourceModule() {
  platform::MutexLock guard(g_moduleMutex);
  return g_appModule;
}

bool LoadString(uint32_t id, std::string& text) {
  text.clear();
  auto module = AppResourceModule();
  const std::string* found = module ? module->FindString(id) : nullptr;
  if (!found) return false;
  text = *found;
  return true;
}

std::string LoadText(uint32_t id) {
  std::string text;
  LoadString(id, text);
  return text;
}

// Only "%1" and "%2" are replaced, and inserted text is never scanned again. For example, "%1 of
// %3%" with arg1 "a" gives "a of %3%": "%3" and a trailing "%" are copied as they are.
std::string ReplaceArguments(const std::string& text, const std::string& arg1, const std::string& arg2) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      result += text[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string FormatString(uint32_t id, const std::string& arg1, const std::string& arg2) {
  std::string text;
  if (!LoadString(id, text)) return text;
  return ReplaceArguments(text, arg1, arg2);
}

}  // namespace framework

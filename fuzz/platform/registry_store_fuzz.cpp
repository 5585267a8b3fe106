// Fuzzes reading a registry store file: the bytes become the user root's file, which the store
// opens (setting it aside when it is not store text, keeping the lines still readable), walks key
// by key and value by value, and then writes to and flushes, merging with what it read.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/scratch_folder.h"
#include "platform/registry.h"
#include "platform/registry_names.h"

namespace {

// The profile's folder is the scratch folder of this process.
const std::string& Folder() {
  static const std::string& folder = (setenv("TAVORO_REGISTRY_DIR", fuzzsupport::ScratchFolder().c_str(), 1),
                                      fuzzsupport::ScratchFolder());
  return folder;
}

void Walk(const platform::RegistryKey& key, int depth) {
  for (const std::string& name : key.ValueNames()) key.QueryValue(name);
  if (depth > 16) return;
  for (const std::string& name : key.SubKeyNames())
    if (auto child = key.OpenSubKey(name)) Walk(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::IsStoreText(bytes);
  // What is kept of a damaged file is always a store's text.
  if (!platform::IsStoreText(platform::ReadableStoreLines(bytes))) std::abort();
  platform::DecodeRegistryValue(bytes);

  const std::string& folder = Folder();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) std::filesystem::remove_all(entry, ignored);
  std::ofstream(folder + "HKEY_CURRENT_USER.ini", std::ios::binary) << bytes;

  platform::CloseRegistryStore();
  if (auto root = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "")) {
    Walk(*root, 0);
    if (auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Fuzz")) {
      key->SetDword("n", 1);
      key->Flush();
    }
  }
  platform::CloseRegistryStore();
  return 0;
}

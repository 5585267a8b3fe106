// The resource compiler on any script. The input up to its first zero byte is the script; the
// bytes behind it are every other file the script names (includes, bitmaps, icons, cursors).
// A script that compiles must survive the binary form unchanged, and the binary reader is fed
// the raw input too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/rc/rc_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string script = input.substr(0, split);
  std::string other = split == std::string::npos ? std::string() : input.substr(split + 1);
  rc::FileLoader loader = [&](const std::string& path, const std::string&) -> std::optional<std::string> {
    if (path == "fuzz.rc") return script;
    return other;
  };
  framework::ResourceSet resources;
  rc::ScriptError error;
  if (rc::CompileScript("fuzz.rc", loader, resources, error)) {
    std::vector<uint8_t> compiled = framework::SerializeResources(resources);
    framework::ResourceSet back;
    std::string problem;
    if (!framework::DeserializeResources(compiled.data(), compiled.size(), back, problem) || !(back == resources)) std::abort();
  } else if (error.message.empty()) {
    std::abort();  // every refusal says why
  }
  framework::ResourceSet raw;
  std::string problem;
  framework::DeserializeResources(data, size, raw, problem);
  return 0;
}

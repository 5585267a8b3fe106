/*
 * Loads libraries by trying, in order, the file names Candidates derives from a name: the
 * program's folder first, then dlopen's own search. Each handle is owned by one SharedLibrary and
 * closed when it is destroyed. ModuleContaining asks the dynamic loader which mapped module holds
 * an address.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace platform {

std::vector<std::string> SharedLibrary::Candidates(const std::string& name) {
  // A name holding a separator is a path, and only it is tried.
  if (name.find(kPathSeparator) != std::string::npos) return {name};
  std::string stem = name;
  if (EndsWithIgnoringAsciiCase(stem, ".dll")) stem.resize(stem.size() - 4);
  std::vector<std::string> files;
  // A file name as it stands: "x.so", or a versioned "libx.so.3".
  if (EndsWithIgnoringAsciiCase(stem, ".so") || stem.find(".so.") != std::string::npos) {
    files.push_back(stem);
  } else {
    // For "wnaspi32.dll" the stem "wnaspi32" gives "libwnaspi32.so", then "wnaspi32.so"; "libfoo"
    // gives only "libfoo.so".
    if (stem.rfind("lib", 0) != 0) files.push_back("lib" + stem + ".so");
    files.push_back(stem + ".so");
  }
  std::vector<std::string> candidates;
  const std::string programFolder = GetProgramFolder();
  for (const auto& file : files) candidates.push_back(programFolder + file);
  for (const auto& file : files) candidates.push_back(file);  // the system's search
  return candidates;
}

std::unique_ptr<SharedLibrary> SharedLibrary::Load(const std::string& name, std::string* error, Binding binding) {
  const int mode = (binding == Binding::kAtLoad ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL;
  std::string reasons;
  if (name.empty()) {
    reasons = "no library name";
  } else {
    for (const auto& candidate : Candidates(name)) {
      // Paths that do not exist are skipped without calling dlopen, while bare names go to
      // dlopen's search. reasons keeps the last dlerror text.
      if (candidate.find(kPathSeparator) != std::string::npos && !FileExists(candidate)) continue;
      if (void* handle = dlopen(FileSystemPath(candidate).c_str(), mode))
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
      if (const char* reason = dlerror()) reasons = reason;
    }
    if (reasons.empty()) reasons = name + ": not found";
  }
  if (error) *error = reasons;
  return nullptr;
}

SharedLibrary::~SharedLibrary() { dlclose(m_handle); }

void* SharedLibrary::Symbol(const std::string& name) const {
  // Clears any earlier dlerror, so a caller can check dlerror after a null result.
  dlerror();
  return dlsym(m_handle, name.c_str());
}

std::optional<LoadedModule> ModuleContaining(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fbase) return std::nullopt;
  return LoadedModule{info.dli_fbase, info.dli_fname ? info.dli_fname : ""};
}

}  // namespace platform

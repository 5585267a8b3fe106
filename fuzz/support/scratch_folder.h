#pragma once
// The folder where a fuzz target keeps the files it writes: one per process, made on first use
// and removed with everything in it when the process exits. libFuzzer ends a run that crashes or
// times out without running exit handlers; that run's folder stays beside its crash input.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

namespace scratch {

// A plain array, not a string: the exit handler may run after static strings are destroyed.
inline char g_folder[] = "/tmp/tavoro_fuzz_XXXXXX";

inline void Remove() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace scratch

// The folder's path, ending in '/'. A target that cannot write its input would test nothing: it
// stops at once.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    if (mkdtemp(scratch::g_folder) == nullptr) std::abort();
    std::atexit(scratch::Remove);
    return std::string(scratch::g_folder) + "/";
  }();
  return folder;
}

// A file of that folder; `name` is a plain file name.
inline std::string ScratchPath(const std::string& name) { return ScratchFolder() + name; }

}  // namespace fuzzsupport

#pragma once
// Shared libraries loaded by name at run time, as LoadLibrary and GetProcAddress did: a bare name
// is looked for in the program's folder first and then where the system looks; a Windows-style
// name ("wnaspi32.dll") stands for our library of that name ("libwnaspi32.so"). Names and paths
// are in the user's code page, as the player holds them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SharedLibrary {
 public:
  // When the library's calls into other libraries are bound: all at once while it loads, so a
  // missing symbol fails the load; or each at its first call, which keeps a large library's load
  // short (what the dynamic loader does for a program).
  enum class Binding { kAtLoad, kAtFirstCall };

  // The loaded library, or null with the reason in error (when error is given).
  static std::unique_ptr<SharedLibrary> Load(const std::string& name, std::string* error = nullptr,
                                             Binding binding = Binding::kAtLoad);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported symbol, null when there is none.
  void* Symbol(const std::string& name) const;

  // The symbol as a function of the given type, e.g. Function<int(int)>("entry").
  template <typename Signature>
  Signature* Function(const std::string& name) const {
    return reinterpret_cast<Signature*>(Symbol(name));
  }

  // The file names tried for name, in order.
  static std::vector<std::string> Candidates(const std::string& name);

 private:
  explicit SharedLibrary(void* handle) : m_handle(handle) {}
  void* m_handle;
};

// The loaded module (program or shared library) whose code or data holds address: where it is
// mapped and its file, as the dynamic loader knows them; nothing for an address outside every
// module.
struct LoadedModule {
  const void* base = nullptr;
  std::string file;
};
std::optional<LoadedModule> ModuleContaining(const void* address);

}  // namespace platform

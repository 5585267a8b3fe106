// porlan-call FUNCTION ARGS...: loads libporlan.so from this program's folder, as a setup
// program does, calls one of its exports and prints the result in decimal. A registration call
// takes the player's program path. An unknown function, wrong arguments or a library that
// cannot be loaded exit with status 2.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/shared_library.h"

namespace {

enum class Shape { PathToByte, NoneToInt };

struct Export {
  const char* name;
  Shape shape;
};

constexpr Export kExports[] = {
    {"SetQVTypes", Shape::PathToByte},
    {"SetMp3Type", Shape::PathToByte},
    {"RegisterWithNetscape", Shape::PathToByte},
    {"playerRunning", Shape::NoneToInt},
};

int Usage() {
  std::fprintf(stderr, "usage: porlan-call FUNCTION ARGS...\n");
  for (const Export& entry : kExports) {
    std::fprintf(stderr, "  %s%s\n", entry.name, entry.shape == Shape::PathToByte ? " PROGRAM-PATH" : "");
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const Export* chosen = nullptr;
  for (const Export& entry : kExports) {
    if (std::strcmp(argv[1], entry.name) == 0) chosen = &entry;
  }
  if (!chosen) return Usage();
  const int wanted = chosen->shape == Shape::PathToByte ? 1 : 0;
  if (argc - 2 != wanted) return Usage();

  std::string error;
  auto library = platform::SharedLibrary::Load(platform::GetProgramFolder() + "libporlan.so", &error);
  if (!library) {
    std::fprintf(stderr, "porlan-call: %s\n", error.c_str());
    return 2;
  }
  int result = 0;
  if (chosen->shape == Shape::PathToByte) {
    auto* call = library->Function<unsigned char(const char*)>(chosen->name);
    if (!call) return Usage();
    result = call(argv[2]);
  } else {
    auto* call = library->Function<int()>(chosen->name);
    if (!call) return Usage();
    result = call();
  }
  std::printf("%d\n", result);
  return 0;
}

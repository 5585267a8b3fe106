// porlan-call FUNCTION ARGS...: loads libporlan.so from this program's folder, as a setup
// program does, calls one of its exports and prints the result in decimal. A registration call
// takes the player's program path, CheckForPreviousInstall the installation folder, the edition
// type and the quiet flag; the others take a null window or nothing. An unknown function, wrong
// arguments or a library that cannot be loaded exit with status 2.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/shared_library.h"

namespace {

enum class Shape { PathToByte, NoneToInt, WindowToInt, WindowToByte, PreviousInstall };

struct Export {
  const char* name;
  Shape shape;
};

constexpr Export kExports[] = {
    {"SetQVTypes", Shape::PathToByte},
    {"SetMp3Type", Shape::PathToByte},
    {"RegisterWithNetscape", Shape::PathToByte},
    {"playerRunning", Shape::NoneToInt},
    {"shutdownPlayer", Shape::NoneToInt},
    {"CheckBrowserRunning", Shape::WindowToInt},
    {"PromptForDataRate", Shape::WindowToByte},
    {"PromptLess16BitDisplay", Shape::WindowToByte},
    {"CheckForPreviousInstall", Shape::PreviousInstall},
};

int ArgumentCount(Shape shape) {
  switch (shape) {
    case Shape::PathToByte: return 1;
    case Shape::PreviousInstall: return 3;
    default: return 0;
  }
}

const char* ArgumentNames(Shape shape) {
  switch (shape) {
    case Shape::PathToByte: return " PROGRAM-PATH";
    case Shape::PreviousInstall: return " FOLDER EDITION-TYPE QUIET";
    default: return "";
  }
}

// A 32-bit argument in decimal; false for anything else.
bool ParseWord(const char* text, uint32_t& value) {
  if (!*text || std::strlen(text) > 10) return false;
  uint64_t number = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(*c - '0');
  }
  if (number > UINT32_MAX) return false;
  value = static_cast<uint32_t>(number);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: porlan-call FUNCTION ARGS...\n");
  for (const Export& entry : kExports) {
    std::fprintf(stderr, "  %s%s\n", entry.name, ArgumentNames(entry.shape));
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
  if (argc - 2 != ArgumentCount(chosen->shape)) return Usage();
  uint32_t editionType = 0, quiet = 0;
  if (chosen->shape == Shape::PreviousInstall && (!ParseWord(argv[3], editionType) || !ParseWord(argv[4], quiet)))
    return Usage();

  std::string error;
  auto library = platform::SharedLibrary::Load(platform::GetProgramFolder() + "libporlan.so", &error);
  if (!library) {
    std::fprintf(stderr, "porlan-call: %s\n", error.c_str());
    return 2;
  }
  int result = 0;
  switch (chosen->shape) {
    case Shape::PathToByte: {
      auto* call = library->Function<unsigned char(const char*)>(chosen->name);
      if (!call) return Usage();
      result = call(argv[2]);
      break;
    }
    case Shape::NoneToInt: {
      auto* call = library->Function<int()>(chosen->name);
      if (!call) return Usage();
      result = call();
      break;
    }
    case Shape::WindowToInt: {
      auto* call = library->Function<int(void*)>(chosen->name);
      if (!call) return Usage();
      result = call(nullptr);
      break;
    }
    case Shape::WindowToByte: {
      auto* call = library->Function<unsigned char(void*)>(chosen->name);
      if (!call) return Usage();
      result = call(nullptr);
      break;
    }
    case Shape::PreviousInstall: {
      auto* call = library->Function<unsigned char(void*, const char*, uint32_t, uint32_t)>(chosen->name);
      if (!call) return Usage();
      result = call(nullptr, argv[2], editionType, quiet);
      break;
    }
  }
  std::printf("%d\n", result);
  std::fflush(stdout);
  return 0;
}

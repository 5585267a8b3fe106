// Writes into the registry store as fast as it can, flushing after every write, so that tests
// can kill it in the middle of a flush or run two at once. Usage:
//   registry_writer KEY PREFIX FIRST COUNT [noflush]
// writes, for i from FIRST on (COUNT times; 0: until killed), the DWORD "PREFIX i" = i, the
// string "PREFIX text" and the DWORD "PREFIX last" = i under HKEY_CURRENT_USER\KEY, flushes, then
// prints i on its own line on standard output: a printed number is on disk. With noflush it
// never flushes and leaves the writing to the end of the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
  if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "noflush")) {
    std::fprintf(stderr, "usage: registry_writer KEY PREFIX FIRST COUNT [noflush]\n");
    return 2;
  }
  const std::string prefix = argv[2];
  const long first = std::strtol(argv[3], nullptr, 10);
  const long count = std::strtol(argv[4], nullptr, 10);
  const bool flush = argc == 5;
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, argv[1]);
  if (!key) return 1;
  for (long i = first; count == 0 || i < first + count; ++i) {
    const auto number = static_cast<uint32_t>(i);
    if (!key->SetDword(prefix + " " + std::to_string(i), number) ||
        !key->SetString(prefix + " text", std::string(static_cast<size_t>(i % 97), 'x')) ||
        !key->SetDword(prefix + " last", number) || (flush && !key->Flush()))
      return 1;
    std::string line = std::to_string(i) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
  return 0;
}

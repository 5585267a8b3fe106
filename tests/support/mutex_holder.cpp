// Creates a named mutex and reports on standard output whether it "existed" or was "created",
// then holds it until killed. Usage: mutex_holder NAME
#include <unistd.h>

#include <cstdio>

#include "platform/named_mutex.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mutex_holder NAME\n");
    return 2;
  }
  auto mutex = platform::NamedMutex::Create(argv[1]);
  if (!mutex) return 1;
  std::printf("%s\n", mutex->AlreadyExisted() ? "existed" : "created");
  std::fflush(stdout);
  for (;;) pause();
}

// Preloaded into a program by the crash tests: counts the calls by which a program changes files
// (creating, writing, syncing, renaming, removing) and kills the process with SIGKILL at the
// call numbered TAVORO_KILL_AT_STEP, before it happens. A test that runs a command once for each
// number so kills it at every step of its writes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<long> g_steps{0};

void Step() {
  static const long killAt = [] {
    const char* text = getenv("TAVORO_KILL_AT_STEP");
    return text ? atol(text) : 0;
  }();
  if (killAt > 0 && ++g_steps == killAt) kill(getpid(), SIGKILL);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  Step();
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, n);
}

int fsync(int fd) {
  Step();
  static auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

int fchmod(int fd, mode_t mode) {
  Step();
  static auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int rename(const char* from, const char* to) {
  Step();
  static auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int unlink(const char* path) {
  Step();
  static auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int mkstemp(char* pattern) {
  Step();
  static auto next = Next<int (*)(char*)>("mkstemp");
  return next(pattern);
}

int mkstemp64(char* pattern) {
  Step();
  static auto next = Next<int (*)(char*)>("mkstemp64");
  return next(pattern);
}

int openat(int folder, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
    Step();
  }
  static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  return next(folder, path, flags, mode);
}

}  // extern "C"

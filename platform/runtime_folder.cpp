// The runtime folder: where named mutexes, hand-over files, sockets and the message table live.
// Other users must not be able to enter it, plant links in it or make it first: it is used only
// as a real folder of this user's with mode 0700, else a fresh private one is made instead.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ansi_text.h"
#include "platform/critical_section.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace platform {

namespace {

constexpr unsigned kPrivateMode = 0700;

struct RuntimeFolderChoice {
  CriticalSection lock;
  std::string wanted GUARDED_BY(lock);  // the folder the environment names
  std::string chosen GUARDED_BY(lock);  // the folder in use for it, with a trailing separator
};

RuntimeFolderChoice& Choice() {
  static RuntimeFolderChoice choice;
  return choice;
}

std::string WithoutTrailingSeparator(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

std::string WantedFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && FolderExists(PathFromFileSystem(runtime))) return WithTrailingSeparator(PathFromFileSystem(runtime)) + "tavoro/";
  return GetTempFolder() + "tavoro-" + std::to_string(geteuid()) + "/";
}

bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return lstat(FileSystemPath(WithoutTrailingSeparator(folder)).c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 0777) == kPrivateMode;
}

// Makes the folder, or takes the one there when it is this user's real folder. One that others
// could never write to (an older run's 0755) is narrowed; one they could have written to is not
// taken, since anything may have been planted in it.
bool TakeRuntimeFolder(const std::string& folder) {
  const std::string bare = FileSystemPath(WithoutTrailingSeparator(folder));
  if (mkdir(bare.c_str(), kPrivateMode) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(bare.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 0777) == kPrivateMode) return true;
  return (info.st_mode & 022) == 0 && chmod(bare.c_str(), kPrivateMode) == 0 && IsPrivateFolder(folder);
}

std::string MakeFreshPrivateFolder() {
  std::string pattern = FileSystemPath(GetTempFolder()) + "tavoro-" + std::to_string(geteuid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return PathFromFileSystem(pattern) + "/";
}

}  // namespace

std::string NamedMutex::RuntimeFolder() {
  const std::string wanted = WantedFolder();
  RuntimeFolderChoice& choice = Choice();
  ScopedLock lock(choice.lock);
  if (wanted == choice.wanted && !choice.chosen.empty() && IsPrivateFolder(choice.chosen)) return choice.chosen;
  choice.wanted = wanted;
  if (TakeRuntimeFolder(wanted)) {
    choice.chosen = wanted;
    return wanted;
  }
  choice.chosen = MakeFreshPrivateFolder();
  std::fprintf(stderr, "tavoro: runtime folder %s is not a private folder of this user's; using %s instead\n",
               wanted.c_str(), choice.chosen.empty() ? "none" : choice.chosen.c_str());
  return choice.chosen;
}

}  // namespace platform

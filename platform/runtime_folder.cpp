// The runtime folder: where named mutexes, hand-over files, sockets and the message table live.
// Other users must not be able to enter it, plant links in it or make it first: it is used only
// as a real folder of this user's with mode 0700. Every start of the user's in one environment
// must come to the same folder, and a process keeps the one it chose: a later start finds the
// single-instance lock only where the running player took it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/critical_section.h"
#include "platform/environment_folder.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace platform {

namespace {

constexpr unsigned kPrivateMode = 0700;

struct RuntimeFolderChoice {
  CriticalSection lock;
  std::string naming GUARDED_BY(lock);  // the environment the choice was made in
  std::string chosen GUARDED_BY(lock);  // the folder in use, with a trailing separator
};

RuntimeFolderChoice& Choice() {
  static RuntimeFolderChoice choice;
  return choice;
}

std::string WithoutTrailingSeparator(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// The variables that name the folder, as they are. What lies on the disk may change while the
// process runs (the toolkit makes a missing XDG_RUNTIME_DIR), and must not change the choice.
std::string FolderNaming() {
  std::string naming;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    naming += value ? value : "";
    naming += '\0';
  }
  return naming;
}

// A folder to try: the folder itself, and the one above it that is made first when missing
// (empty for none).
struct Candidate {
  std::string folder;
  std::string parentToMake;
};

// $XDG_RUNTIME_DIR/tavoro/, then the fixed $TMPDIR/tavoro-<uid>/ that every start in the same
// environment comes to as well. A missing XDG_RUNTIME_DIR is made as the toolkit makes it (the
// last name only, mode 0700), so that the choice is the same before the toolkit ran and after.
std::vector<Candidate> Candidates() {
  std::vector<Candidate> candidates;
  if (auto folder = FolderFromEnvironment("XDG_RUNTIME_DIR", FolderPathRule::kAny))
    candidates.push_back({*folder + "tavoro/", WithoutTrailingSeparator(*folder)});
  candidates.push_back({GetTempFolder() + "tavoro-" + std::to_string(geteuid()) + "/", {}});
  return candidates;
}

std::string SystemReason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return lstat(FileSystemPath(WithoutTrailingSeparator(folder)).c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 0777) == kPrivateMode;
}

// Makes the folder, or takes the one there when it is this user's real folder. One that others
// could never write to (an older run's 0755) is narrowed; one they could have written to is not
// taken, since anything may have been planted in it. False with the reason when it cannot serve.
bool TakeRuntimeFolder(const Candidate& candidate, std::string& whyNot) {
  if (!candidate.parentToMake.empty() && mkdir(FileSystemPath(candidate.parentToMake).c_str(), kPrivateMode) != 0 && errno != EEXIST) {
    whyNot = SystemReason("the folder above it cannot be made", errno);
    return false;
  }
  const std::string bare = FileSystemPath(WithoutTrailingSeparator(candidate.folder));
  if (mkdir(bare.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
    whyNot = SystemReason("it cannot be made", errno);
    return false;
  }
  struct stat info {};
  if (lstat(bare.c_str(), &info) != 0) {
    whyNot = SystemReason("it cannot be examined", errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) whyNot = "it is a link";
  else if (!S_ISDIR(info.st_mode)) whyNot = "it is not a folder";
  else if (info.st_uid != geteuid()) whyNot = "it belongs to another user";
  else if ((info.st_mode & 0777) == kPrivateMode) return true;
  else if ((info.st_mode & 022) != 0) whyNot = "other users may write in it";
  else if (chmod(bare.c_str(), kPrivateMode) != 0) whyNot = SystemReason("it cannot be closed to other users", errno);
  else if (!IsPrivateFolder(candidate.folder)) whyNot = "it changed while it was closed to other users";
  else return true;
  return false;
}

// The last resort, when even the fixed folder is someone else's: private, but a start that
// makes one of its own cannot find the lock of another.
std::string MakeFreshPrivateFolder() {
  std::string pattern = FileSystemPath(GetTempFolder()) + "tavoro-" + std::to_string(geteuid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "tavoro: no runtime folder can be made (%s)\n", std::strerror(errno));
    return {};
  }
  const std::string folder = PathFromFileSystem(pattern) + "/";
  std::fprintf(stderr, "tavoro: using the runtime folder %s, which no other start finds\n", folder.c_str());
  return folder;
}

// The first candidate that can serve; each refused one is said on standard error with its reason.
std::string ChooseRuntimeFolder() {
  bool refused = false;
  for (const Candidate& candidate : Candidates()) {
    std::string whyNot;
    if (TakeRuntimeFolder(candidate, whyNot)) {
      if (refused) std::fprintf(stderr, "tavoro: using the runtime folder %s instead\n", candidate.folder.c_str());
      return candidate.folder;
    }
    std::fprintf(stderr, "tavoro: the runtime folder %s cannot be used: %s\n", candidate.folder.c_str(), whyNot.c_str());
    refused = true;
  }
  return MakeFreshPrivateFolder();
}

}  // namespace

std::string NamedMutex::RuntimeFolder() {
  const std::string naming = FolderNaming();
  RuntimeFolderChoice& choice = Choice();
  ScopedLock lock(choice.lock);
  // Kept while it stays this user's private folder; chosen again only when it was removed or
  // tampered with, when the locks in it are gone already.
  if (naming == choice.naming && !choice.chosen.empty() && IsPrivateFolder(choice.chosen)) return choice.chosen;
  choice.naming = naming;
  choice.chosen = ChooseRuntimeFolder();
  return choice.chosen;
}

}  // namespace platform

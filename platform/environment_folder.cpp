#include "platform/environment_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/mutex.h"

namespace platform {

namespace {

// The largest buffer an account entry is looked up with; a longer entry is taken as none.
constexpr size_t kLongestAccountEntry = 1 << 20;

struct ToldSources {
  Mutex lock;
  std::set<std::string> told GUARDED_BY(lock);
};

// Says once per source that its folder is not used: every later lookup gives the same answer.
void TellUnrepresentableOnce(const std::string& source) {
  static ToldSources sources;
  MutexLock guard(sources.lock);
  if (!sources.told.insert(source).second) return;
  std::fprintf(stderr, "tavoro: the folder path in %s cannot be held in the locale's character set; it is not used\n",
               source.c_str());
}

std::optional<std::string> UsableFolder(const char* value, FolderPathRule rule, const std::string& source) {
  if (!value || !*value) return std::nullopt;
  if (rule == FolderPathRule::kAbsolute && value[0] != kPathSeparator) return std::nullopt;
  if (!IsRepresentableFileName(value)) {
    TellUnrepresentableOnce(source);
    return std::nullopt;
  }
  return WithTrailingSeparator(PathFromFileSystem(value));
}

// The home folder of the account entry, as the system gives it; nothing without an entry.
std::optional<std::string> AccountHomeFolder() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kLongestAccountEntry) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
  }
}

}  // namespace

std::optional<std::string> FolderFromEnvironment(const char* variable, FolderPathRule rule) {
  return UsableFolder(std::getenv(variable), rule, std::string("$") + variable);
}

std::optional<std::string> UserHomeFolder() {
  if (auto home = FolderFromEnvironment("HOME", FolderPathRule::kAbsolute)) return home;
  const std::optional<std::string> account = AccountHomeFolder();
  return UsableFolder(account ? account->c_str() : nullptr, FolderPathRule::kAbsolute, "the account's home folder");
}

}  // namespace platform

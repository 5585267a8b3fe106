/*
 * Names, creates, recognises and removes the temporary files that sit beside a target while it is
 * rewritten. TemporaryFileTemplate joins the target's folder, its name (shortened by
 * TemporaryTargetName), the mark, this process's id and six placeholder letters;
 * CreateTemporaryFile fills those letters at random and creates the file exclusively.
 * ParseTemporaryFileName reverses that form, and RemoveUnfinishedWrites uses it to delete
 * leftovers whose writer no longer runs. RemoveUnfinishedWritesOf limits that removal to one
 * target.
 */
#include "platform/unfinished_writes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/file_system.h"
#include "platform/safe_files.h"
#include "platform/write_failure_signals.h"

namespace platform {

namespace {

constexpr size_t kRandomLength = 6;  // mkstemp's "XXXXXX"
constexpr size_t kMaxPidDigits = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A process of that id runs (or has ended and is not yet reaped): its file may be a write in
// progress. EPERM is a process of another user's, which runs too.
bool ProcessRuns(pid_t process) { return kill(process, 0) == 0 || errno == EPERM; }

}  // namespace

std::string TemporaryTargetName(std::string_view name) {
  // The mark, the longest process id and the random part must fit beside the name.
  constexpr size_t kLongestTarget = NAME_MAX - kTemporaryFileMark.size() - kMaxPidDigits - 1 - kRandomLength;
  if (name.size() <= kLongestTarget) return std::string(name);
  size_t cut = kLongestTarget;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 letter
  return std::string(name.substr(0, cut));
}

std::string TemporaryFileTemplate(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameAt) + TemporaryTargetName(std::string_view(path).substr(nameAt)) + std::string(kTemporaryFileMark) +
         std::to_string(getpid()) + "-" + std::string(kRandomLength, 'X');
}

int CreateTemporaryFile(const std::string& path, std::string& temporary) {
  IgnoreFileSizeLimitSignal();
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kTries = 100;
  const std::string pattern = TemporaryFileTemplate(path);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    unsigned char random[kRandomLength];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    temporary = pattern;
    // Each random byte, taken modulo the 62 letters, replaces one of the six trailing X's.
    for (size_t i = 0; i < kRandomLength; ++i) temporary[pattern.size() - kRandomLength + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    // As mkstemp, but the mode a new file of the user's gets: the umask decides.
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewFilePermissions);
    // Success, or any failure other than a name already taken, ends the tries; a taken name tries
    // a fresh random part.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 100 taken names in a row, the caller sees EEXIST.
  errno = EEXIST;
  return -1;
}

std::optional<TemporaryFileName> ParseTemporaryFileName(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryFileMark);
  // The last mark is the one taken, so a target that itself contains the mark still parses; a mark
  // at 0 would leave an empty target.
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = name.substr(mark + kTemporaryFileMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > kMaxPidDigits) return std::nullopt;
  const std::string_view digits = rest.substr(0, dash);
  const std::string_view random = rest.substr(dash + 1);
  // A leading zero is refused because std::to_string never writes one, so only names this code
  // could have made pass.
  if (!std::all_of(digits.begin(), digits.end(), IsDigit) || digits.front() == '0') return std::nullopt;
  if (random.size() != kRandomLength || !std::all_of(random.begin(), random.end(), IsLetterOrDigit)) return std::nullopt;
  // At most ten digits, so stoull cannot overflow; the INT_MAX check keeps the cast to pid_t
  // exact.
  const unsigned long long id = std::stoull(std::string(digits));
  if (id > static_cast<unsigned long long>(INT_MAX)) return std::nullopt;
  return TemporaryFileName{std::string(name.substr(0, mark)), static_cast<pid_t>(id)};
}

void RemoveUnfinishedWrites(const std::string& folder, const std::function<bool(const std::string& name)>& ours) {
  const std::string base = WithTrailingSeparator(folder);
  const std::optional<std::vector<FolderEntry>> entries = ReadFolderEntries(base);
  if (!entries) return;
  for (const FolderEntry& entry : *entries) {
    if (entry.isFolder || entry.isLink) continue;
    const std::optional<TemporaryFileName> temporary = ParseTemporaryFileName(entry.name);
    // A file is deleted only when its target is one the caller claims and no process of the
    // writer's id is found.
    if (!temporary || !ours(temporary->target) || ProcessRuns(temporary->writer)) continue;
    DeleteFile(base + entry.name);
  }
}

void RemoveUnfinishedWritesOf(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  // The target is shortened as TemporaryTargetName shortens it, so it equals the target parsed
  // from its temporary files' names.
  const std::string name = TemporaryTargetName(slash == std::string::npos ? path : path.substr(slash + 1));
  RemoveUnfinishedWrites(folder, [&name](const std::string& target) { return target == name; });
}

}  // namespace platform

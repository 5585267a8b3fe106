/*
 * Lists this user's other processes whose program matches a name in any letter case, by scanning
 * the numeric folders of /proc. For each such folder, the owner is checked with stat, and then the
 * process's comm name, its executable's file name and the file name of its first argument are each
 * compared. AskProcessToEnd sends SIGTERM to a process.
 */
#include "platform/user_processes.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace platform {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  text.resize(4096);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Only the first 4096 bytes are read; a file that cannot be read gives an empty string.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The names a process goes by.
std::vector<std::string> NamesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::string comm = ReadSmallFile(folder + "comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  names.push_back(comm);
  char target[4096];
  // readlink adds no terminating null, so the returned length bounds the string.
  const ssize_t length = readlink((folder + "exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    std::string exe(target, static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    // The kernel adds " (deleted)" to the link of an executable that has been removed, which would
    // hide its file name.
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
      exe.resize(exe.size() - deleted.size());
    names.push_back(BaseName(exe));
  }
  const std::string commandLine = ReadSmallFile(folder + "cmdline");
  // Arguments in cmdline are separated by nulls; the text before the first one is the program as
  // started.
  names.push_back(BaseName(commandLine.substr(0, commandLine.find('\0'))));
  return names;
}

}  // namespace

std::vector<pid_t> FindUserProcessesNamed(const std::string& name) {
  std::vector<pid_t> found;
  if (name.empty()) return found;
  const std::string wanted = LowerAscii(name);
  const uid_t user = getuid();
  for (const FolderEntry& entry : ListFolder("/proc/")) {
    // Only all-digit names of at most nine digits are taken, so stol cannot overflow.
    if (!entry.isFolder || entry.name.empty() || entry.name.size() > 9 ||
        !std::all_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t process = static_cast<pid_t>(std::stol(entry.name));
    if (process == getpid()) continue;
    const std::string folder = "/proc/" + entry.name + "/";
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || info.st_uid != user) continue;
    for (const std::string& candidate : NamesOf(folder)) {
      if (LowerAscii(candidate) == wanted) {
        found.push_back(process);
        break;
      }
    }
  }
  return found;
}

// Ids of 0 or below are refused, since kill would send them to a process group or to every
// process.
bool AskProcessToEnd(pid_t process) { return process > 0 && kill(process, SIGTERM) == 0; }

}  // namespace platform

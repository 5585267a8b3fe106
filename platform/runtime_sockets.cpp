/*
 * Turns the runtime folder that NamedMutex::RuntimeFolder chooses into subfolder paths and Unix
 * socket addresses, and tells a socket from a link to one.
 */
#include "platform/runtime_sockets.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/named_mutex.h"

namespace platform {

std::string RuntimeSubfolder(const char* name) {
  const std::string runtime = NamedMutex::RuntimeFolder();
  return runtime.empty() ? std::string() : runtime + name + "/";
}

std::string WindowListenerFolder() { return RuntimeSubfolder("windows"); }

bool IsSocket(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool MakeUnixAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // sun_path must also hold the ending null, so a path of sizeof sun_path bytes or more is
  // refused; the memset leaves the unused rest zero.
  if (path.empty() || path.front() != '/' || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace platform

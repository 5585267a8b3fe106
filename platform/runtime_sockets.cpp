#include "platform/runtime_sockets.h"

#include <sys/socket.h>

#include <cstring>

#include "platform/named_mutex.h"

namespace platform {

std::string WindowListenerFolder() { return NamedMutex::RuntimeFolder() + "windows/"; }

bool MakeUnixAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace platform

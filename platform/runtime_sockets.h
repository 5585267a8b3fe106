#pragma once
// The local sockets in the runtime folder (NamedMutex::RuntimeFolder) through which the
// processes of this user reach each other: each process's window listener and DDE services.
#include <sys/un.h>

#include <string>

namespace platform {

// The folder of the window listeners, "windows/<pid>" each, with a trailing separator.
std::string WindowListenerFolder();

// The socket address of a path; false when the path is too long for one.
bool MakeUnixAddress(const std::string& path, sockaddr_un& address);

}  // namespace platform

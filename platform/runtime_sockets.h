#pragma once
// The local sockets in the runtime folder (NamedMutex::RuntimeFolder) through which the
// processes of this user reach each other: each process's window listener and DDE services.
#include <sys/un.h>

#include <string>

namespace platform {

// A folder in the runtime folder, with a trailing separator; empty when no runtime folder can be
// had, so that no socket or folder lands relative to the working folder.
std::string RuntimeSubfolder(const char* name);

// The folder of the window listeners, "windows/<pid>" each; empty without a runtime folder.
std::string WindowListenerFolder();

// Whether the path names a socket itself (not a link to one): only sockets in the runtime folder
// are removed as left by processes that ended.
bool IsSocket(const std::string& path);

// The socket address of a full path; false when the path is relative or too long for one.
bool MakeUnixAddress(const std::string& path, sockaddr_un& address);

}  // namespace platform

#pragma once
// The running processes of this user, found by program name, and asking one to end, as setup
// does with a program that must not run while it installs.
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Processes of this user other than the calling one whose program is named name, letters in
// any case: the name the kernel keeps for it, its executable's file name, or the file name of
// its first argument.
std::vector<pid_t> FindUserProcessesNamed(const std::string& name);

// Sends the process the request to end (SIGTERM); true when it was delivered.
bool AskProcessToEnd(pid_t process);

}  // namespace platform

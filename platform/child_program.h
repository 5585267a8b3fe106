#pragma once
// Starting a program of the system and waiting, within a bound, for it to end.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Waits at most timeoutMs for the child pid to end and collects its status. False when it is
// still running at the end of the wait (it is not collected then) or cannot be waited for.
bool WaitForChildExit(pid_t pid, int& status, int64_t timeoutMs);

// Runs argv[0] (looked up on the PATH when it has no "/") with the given arguments, standard
// output and error sent to /dev/null, and waits at most timeoutMs. Its exit code when it ended
// normally; nothing when it could not start, died of a signal, or was still running at the end
// of the wait, in which case it is killed and collected.
std::optional<int> RunProgram(const std::vector<std::string>& argv, int64_t timeoutMs);

}  // namespace platform

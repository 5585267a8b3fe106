#pragma once
// Opening a document or a web address the way the desktop does: through xdg-open, which hands
// it to the user's default program (a browser for addresses).
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// How long ShellOpen waits for xdg-open to answer before taking the start as a success: long
// enough for it to find no program or hand the target to a running one, short enough that the
// window that asked stays usable (without a desktop, xdg-open runs the browser and waits for it).
inline constexpr int64_t kShellOpenWaitMs = 1500;
// A helper that reports a failure later than this after its start failed in a program it ran
// (a browser that ran and ended badly), not in finding one: it is not reported.
inline constexpr int64_t kShellOpenLateFailureMs = 30000;

// Runs "xdg-open target" and waits, at most kShellOpenWaitMs, for its answer: true when it
// succeeded or is still busy starting the program; false when it could not be started or
// reported a failure. A helper still running after the wait is reaped in the background, and
// lateFailure, when given, runs on that background thread if it then reports a failure within
// kShellOpenLateFailureMs of its start.
bool ShellOpen(const std::string& target, std::function<void()> lateFailure = {});

}  // namespace platform

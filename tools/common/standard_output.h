#pragma once
// The end of a tool whose answer is its standard output: output that could not be written (a
// full disk, a closed device) is a failure the caller must hear of, not a success.

namespace tools {

// Flushes and closes standard output. status when all of it was written; otherwise says so on
// standard error as "<tool>: cannot write standard output: <reason>" and gives status, or 1
// when status was 0.
int FinishStandardOutput(const char* tool, int status);

}  // namespace tools

#pragma once
// The running system's release as three numbers, as the version query of the design reports
// the operating system's major, minor and build numbers: here the kernel's "6.1.0" release.

namespace platform {

struct OsRelease {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned build = 0;
};

// Zeros where the release cannot be read or a part is not a number.
OsRelease GetOsRelease();

}  // namespace platform

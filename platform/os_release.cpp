/*
 * Reads the kernel release through uname; "6.1.0-13" gives 6, 1, 0, and unread parts stay zero.
 */
#include "platform/os_release.h"

#include <sys/utsname.h>

#include <cstdio>

namespace platform {

OsRelease GetOsRelease() {
  OsRelease release;
  utsname system{};
  if (uname(&system) == 0) std::sscanf(system.release, "%u.%u.%u", &release.major, &release.minor, &release.build);
  return release;
}

}  // namespace platform

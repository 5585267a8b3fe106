#include "tools/common/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

int FinishStandardOutput(const char* tool, int status) {
  // A write error stays on the stream once set; the flush and the close report what is left
  // (a close on some file systems is where a full disk is first told).
  errno = 0;
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int error = written ? 0 : errno;
  if (std::fclose(stdout) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", tool, std::strerror(error != 0 ? error : EIO));
  return status != 0 ? status : 1;
}

}  // namespace tools

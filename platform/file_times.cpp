/*
 * Reads a file's birth and last-write times with statx and turns each into local calendar fields.
 * Where statx returns no birth time, the last status-change time stands in for it.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "platform/ansi_text.h"

namespace platform {

namespace {

LocalDateTime LocalTimeOf(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  // A time that localtime_r cannot convert gives all fields zero.
  if (!localtime_r(&t, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace

std::optional<FileTimes> GetFileLocalTimes(const std::string& path) {
  struct statx info {};
  if (path.empty() || statx(AT_FDCWD, FileSystemPath(path).c_str(), 0, STATX_MTIME | STATX_CTIME | STATX_BTIME, &info) != 0)
    return std::nullopt;
  // The birth time is used only when statx's returned mask says it was filled.
  const int64_t born = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
  return FileTimes{LocalTimeOf(born), LocalTimeOf(info.stx_mtime.tv_sec)};
}

}  // namespace platform

#pragma once
// When a file was made and last written, on the local calendar and clock.
#include <optional>
#include <string>

namespace platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;   // 0 to 23
  int minute = 0;
};

struct FileTimes {
  LocalDateTime created;   // the file's birth; its last status change where the file system keeps no birth time
  LocalDateTime modified;  // its last write
};

// Nothing when no file is there.
std::optional<FileTimes> GetFileLocalTimes(const std::string& path);

}  // namespace platform

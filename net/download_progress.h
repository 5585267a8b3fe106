#pragma once
// The percentage a download shows: 100 once finished, else the share written, at most 99 (a
// download whose bytes are all in still has its directory to write), 0 for a total of 0.
#include <cstdint>

namespace net {

inline int DownloadPercent(uint64_t written, uint64_t total, bool finished) {
  if (finished) return 100;
  if (total == 0) return 0;
  const uint64_t percent = written >= total ? 100 : written * 100 / total;
  return percent > 99 ? 99 : static_cast<int>(percent);
}

}  // namespace net

// The resume scan of a partial session file fed arbitrary file bytes: it must read only inside
// the file and keep only entries that lie after the locator, at most the capacity of them, with
// a resume point inside the last one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/session_file_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const net::PartialSessionScan scan = net::ScanPartialSession(
      [&](uint64_t offset, uint8_t* buffer, size_t n) {
        if (offset > size || n > size - offset) return false;
        std::memcpy(buffer, data + offset, n);
        return true;
      },
      size);
  if (!scan.usable) {
    if (!scan.entries.empty()) std::abort();
    return 0;
  }
  if (scan.capacity < 1 || scan.capacity > net::kMaxSessionCapacity || scan.entries.size() > scan.capacity) std::abort();
  if (scan.dataStart > size) std::abort();
  for (const media::track_chunk_entry& entry : scan.entries)
    if (entry.length == 0 || entry.offset < scan.dataStart || entry.offset >= size) std::abort();
  if (scan.kind == net::kSessionSongFileFrom) {
    const media::track_chunk_entry& last = scan.entries.back();
    if (scan.present == 0 || scan.present >= last.length || uint64_t{last.offset} + scan.present != size) std::abort();
  }
  return 0;
}

#pragma once
// What an interrupted download session left in its file: the second layout's partial form
// (header with the partial flag and the directory capacity, the directory, the resume trailer
// and its locator, then the chunks). The scan decides from the bytes present where the session
// can go on: the leading complete chunks are kept, and the chunk after them only when it has a
// length and some of its data lies in the file; every number read is checked against the file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/track_file_format.h"

namespace net {

// The largest directory a session may announce.
inline constexpr uint32_t kMaxSessionCapacity = 1024;

// Where a resumed session goes on, as the client asks the server for it.
enum SessionResumeKind : uint32_t {
  kSessionAfresh = 0,       // everything, into an emptied file
  kSessionSongFileFrom = 1, // the song file from the bytes present on
  kSessionEndOnly = 3,      // every chunk is present: only the end
};

struct PartialSessionScan {
  // A partial second-layout file with its trailer, a capacity of 1 to 1024 and a directory,
  // trailer and locator that lie inside the file.
  bool usable = false;
  uint32_t capacity = 0;
  uint32_t trailerWord = 0;
  std::string locator;
  uint64_t dataStart = 0;   // the first byte after the locator
  uint64_t fileLength = 0;
  // The kept entries; the last one may be cut short.
  std::vector<media::track_chunk_entry> entries;
  SessionResumeKind kind = kSessionAfresh;
  uint32_t present = 0;     // kSessionSongFileFrom: the song file's bytes in the file
};

// Reads n bytes at offset into buffer; false when they are not all there.
using ReadFileBytes = std::function<bool(uint64_t offset, uint8_t* buffer, size_t n)>;

PartialSessionScan ScanPartialSession(const ReadFileBytes& read, uint64_t fileLength);

}  // namespace net

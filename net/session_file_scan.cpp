#include "net/session_file_scan.h"

#include <cstring>

namespace net {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A locator longer than this is no locator the player wrote.
constexpr uint32_t kMaxLocatorLength = 65536;

}  // namespace

PartialSessionScan ScanPartialSession(const ReadFileBytes& read, uint64_t fileLength) {
  PartialSessionScan scan;
  scan.fileLength = fileLength;
  uint8_t header[media::kLayout2HeaderSize];
  if (!read(0, header, sizeof header)) return scan;
  if (std::memcmp(header, media::kTrackMagicLayout2, 4) != 0 || Be32(header + 4) != 0 ||
      (Be32(header + 8) & media::kLayout2FlagPartial) == 0)
    return scan;
  scan.capacity = Be32(header + 16);
  if (scan.capacity < 1 || scan.capacity > kMaxSessionCapacity) return scan;

  const uint64_t trailerAt = media::kLayout2HeaderSize + uint64_t{scan.capacity} * media::kDirectoryEntrySize;
  std::vector<uint8_t> directory(trailerAt - media::kLayout2HeaderSize);
  uint8_t trailer[media::kResumeTrailerSize];
  if (!read(media::kLayout2HeaderSize, directory.data(), directory.size()) || !read(trailerAt, trailer, sizeof trailer))
    return scan;
  if (std::memcmp(trailer, media::kResumeTrailerMagic, 4) != 0 || Be32(trailer + 4) != 0) return scan;
  scan.trailerWord = Be32(trailer + 8);
  const uint32_t textLength = Be32(trailer + 16);
  const uint64_t textAt = trailerAt + media::kResumeTrailerSize;
  if (textLength > kMaxLocatorLength || textAt + textLength > fileLength) return scan;
  std::string text(textLength, '\0');
  if (textLength && !read(textAt, reinterpret_cast<uint8_t*>(text.data()), textLength)) return scan;
  text.resize(strnlen(text.c_str(), text.size()));
  scan.locator = std::move(text);
  scan.dataStart = textAt + textLength;
  scan.usable = true;

  for (uint32_t i = 0; i < scan.capacity; ++i) {
    const uint8_t* e = &directory[size_t{i} * media::kDirectoryEntrySize];
    const media::track_chunk_entry entry{Be16(e + 4), Be16(e + 6), Be32(e + 8), Be32(e)};
    // A chunk lies after the locator; an empty or misplaced entry ends the kept ones.
    if (entry.length == 0 || entry.offset < scan.dataStart) break;
    const uint64_t end = uint64_t{entry.offset} + entry.length;
    if (end <= fileLength) {
      scan.entries.push_back(entry);
      continue;
    }
    // Cut short: kept only when some of its data is in the file.
    if (entry.offset < fileLength) scan.entries.push_back(entry);
    break;
  }

  if (scan.entries.empty()) return scan;
  const media::track_chunk_entry& last = scan.entries.back();
  const bool complete = uint64_t{last.offset} + last.length <= fileLength;
  // The song file is the last chunk a session sends; a session cut before it starts afresh.
  if (last.type != media::kChunkSongFile) return scan;
  if (complete) {
    scan.kind = kSessionEndOnly;
  } else {
    scan.kind = kSessionSongFileFrom;
    scan.present = static_cast<uint32_t>(fileLength - last.offset);
  }
  return scan;
}

}  // namespace net

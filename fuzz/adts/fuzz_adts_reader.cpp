// The input is a whole .aac file. The reader either refuses it or hands out packets whose
// length prefixes add up to exactly the packet bytes, one per frame it counted; reading in the
// file's own memory ends the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tools/common/adts_reader.h"
#include "tools/common/id3v2_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  if (tools::Id3v2TagEnd(file) > size) std::abort();
  tools::AdtsStream stream;
  std::string error;
  const bool read = tools::ReadAdtsStream(file, stream, error);
  // Building the packets in the file's own memory gives the same outcome.
  tools::AdtsStream inPlace;
  std::string inPlaceError;
  if (tools::ReadAdtsStream(std::vector<uint8_t>(data, data + size), inPlace, inPlaceError) != read ||
      inPlaceError != error)
    std::abort();
  if (read && (inPlace.packets != stream.packets || inPlace.frames != stream.frames || inPlace.cut != stream.cut))
    std::abort();
  if (!read) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (stream.frames == 0 || stream.packets.size() > size + 4 * stream.frames) std::abort();
  size_t at = 0, frames = 0;
  while (at < stream.packets.size()) {
    if (stream.packets.size() - at < 4) std::abort();
    const size_t n = (size_t{stream.packets[at]} << 24) | (size_t{stream.packets[at + 1]} << 16) |
                     (size_t{stream.packets[at + 2]} << 8) | stream.packets[at + 3];
    if (n == 0 || n > stream.packets.size() - at - 4) std::abort();
    at += 4 + n;
    ++frames;
  }
  if (frames != stream.frames) std::abort();
  return 0;
}

/*
 * Reads the head of a RIFF WAVE file to find where the samples start, accepting only PCM at 44,100
 * Hz, 16 bits, two channels. Chunks are walked from offset 12, each with an 8-byte header and a
 * body padded to even length. A data chunk counts only after a valid fmt chunk, and both must
 * begin within the bytes supplied.
 */
#include "tools/cdrburn/cd_image_wav.h"

#include <cstring>

namespace cdrburn {

namespace {
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
}  // namespace

bool ParseCdImageWav(const uint8_t* head, size_t headBytes, uint64_t fileSize, CdImageWav* wav, std::string* why) {
  if (headBytes < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    *why = "not a RIFF WAVE file";
    return false;
  }
  bool format = false;
  size_t at = 12;
  while (at + 8 <= headBytes) {
    const uint32_t size = Le32(head + at + 4);
    const uint8_t* body = head + at + 8;
    if (std::memcmp(head + at, "fmt ", 4) == 0) {
      if (size < 16 || at + 8 + 16 > headBytes) break;
      if (Le16(body) != 1 || Le16(body + 2) != 2 || Le32(body + 4) != 44100 || Le16(body + 14) != 16) {
        *why = "not 44.1 kHz 16-bit stereo PCM";
        return false;
      }
      format = true;
    } else if (std::memcmp(head + at, "data", 4) == 0) {
      if (!format) break;
      wav->dataOffset = at + 8;
      const uint64_t present = fileSize > wav->dataOffset ? fileSize - wav->dataOffset : 0;
      // The size is clamped to the bytes the file really holds and then cut to whole 4-byte
      // frames. For example, a data chunk claiming 1000 bytes with 998 left in the file gives 996.
      wav->dataBytes = static_cast<uint32_t>(present < size ? present : size);
      wav->dataBytes -= wav->dataBytes % 4;  // whole stereo frames
      return true;
    }
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  *why = format ? "no data chunk" : "no PCM format chunk before the data";
  return false;
}

}  // namespace cdrburn

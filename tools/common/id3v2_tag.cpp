/*
 * Finds where audio starts behind a leading ID3v2 tag, using the tag's 10-byte header.
 */
#include "tools/common/id3v2_tag.h"

namespace tools {

size_t Id3v2TagEnd(std::span<const uint8_t> file) {
  if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') return 0;
  size_t size = 0;
  // Each of bytes 6 to 9 carries 7 bits: 00 00 02 01 gives (2 << 7) | 1 = 257, so a tag with no
  // footer ends at byte 267.
  for (size_t i = 6; i < 10; ++i) size = (size << 7) | (file[i] & 0x7F);  // sync-safe
  // Flag 0x10 in byte 5 marks a 10-byte footer.
  const size_t end = 10 + size + ((file[5] & 0x10) ? 10 : 0);             // footer
  return end <= file.size() ? end : 0;
}

}  // namespace tools

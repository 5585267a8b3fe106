#include "media/id3v1_tag.h"

#include <cstring>

namespace media {

namespace {

template <size_t N>
void CopyField(char (&field)[N], const uint8_t* from, size_t length) {
  static_assert(N > 0);
  const size_t n = length < N - 1 ? length : N - 1;
  std::memcpy(field, from, n);
  field[n] = '\0';
}

}  // namespace

bool CId3v1Tag::Parse(const uint8_t block[kId3v1Size]) {
  *this = CId3v1Tag();
  if (std::memcmp(block, "TAG", 3) != 0) return false;
  CopyField(title, block + 3, 30);
  CopyField(artist, block + 33, 30);
  CopyField(album, block + 63, 30);
  CopyField(year, block + 93, 4);
  CopyField(comment, block + 97, 30);
  if (block[125] == 0) {
    hasTrack = 1;
    track = block[126];
  }
  genre = block[127];
  return true;
}

}  // namespace media

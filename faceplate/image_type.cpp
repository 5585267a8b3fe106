/*
 * Classifies data by its first bytes, testing GIF, BMP and PCX signatures before the zero-lead
 * case. Null data is unknown.
 */
#include "faceplate/image_type.h"

#include <cstring>

namespace app {

int GetImageType(const uint8_t* data, size_t length) {
  if (!data) return kImageUnknown;
  if (length >= 4 && std::memcmp(data, "GIF8", 4) == 0) return kImageGif;
  if (length >= 2 && data[0] == 'B' && data[1] == 'M') return kImageBmp;
  if (length >= 3 && data[0] == 0x0A && data[1] == 0x05 && data[2] == 0x01) return kImagePcx;
  if (length > 765 && data[0] == 0) return kImageZeroLead;
  return kImageUnknown;
}

}  // namespace app

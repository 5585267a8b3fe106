// Fuzzes cdrburn's reading of a CD-image WAV header; the data found must lie inside the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/cdrburn/cd_image_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t fileSize = 0;
  for (int i = 0; i < 8; ++i) fileSize = (fileSize << 8) | data[i];
  fileSize %= 1ull << 40;
  cdrburn::CdImageWav wav;
  std::string why;
  if (cdrburn::ParseCdImageWav(data + 8, size - 8, fileSize, &wav, &why) &&
      ((wav.dataBytes && wav.dataOffset + wav.dataBytes > fileSize) || wav.dataBytes % 4 != 0))
    std::abort();
  return 0;
}

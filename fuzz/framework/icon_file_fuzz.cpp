// Any bytes as an icon file: its directory, then each entry decoded. An entry the directory gives
// lies inside the bytes, and a decoded image has the size its header says, within an icon's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copied so that a read past the end is seen.
  std::vector<uint8_t> bytes(data, data + size);
  for (const framework::IconFileEntry& entry : framework::ReadIconDirectory(bytes.data(), bytes.size())) {
    if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) std::abort();
    const QImage image = framework::DecodeIconDib32(bytes.data(), bytes.size(), entry);
    if (!image.isNull() && (image.width() > 1024 || image.height() > 1024 || image.format() != QImage::Format_ARGB32)) std::abort();
  }
  return 0;
}

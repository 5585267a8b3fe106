#pragma once
// The images of an icon file (an ICON resource), read without the toolkit's image plugins: its
// directory, and its 32-bit images (colour with alpha, as current icons are made). Every count,
// offset and size is checked against the file's bytes.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace framework {

struct IconFileEntry {
  int width = 0;   // as the directory says; 0 there means 256
  int height = 0;
  size_t offset = 0;
  size_t size = 0;  // the entry's bytes lie wholly inside the file
};

// The entries of an icon file's directory; empty when it is not one, or cut short.
std::vector<IconFileEntry> ReadIconDirectory(const uint8_t* data, size_t size);

// An entry that is a 32-bit DIB (no compression), as ARGB32; a null image for any other kind (a
// PNG entry, fewer bits per pixel) or a damaged one. Its alpha alone says which pixels show; the
// AND mask after it is not read, as the toolkit's own reader does not.
QImage DecodeIconDib32(const uint8_t* data, size_t size, const IconFileEntry& entry);

}  // namespace framework

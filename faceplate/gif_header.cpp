#include "faceplate/gif_header.h"

#include <cstring>

namespace app {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr size_t kScreenDescriptorEnd = 13;
constexpr size_t kImageDescriptorSize = 10;

int Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Skips sub-blocks from at up to and including the zero-length block; false when data ends first.
bool SkipSubBlocks(std::span<const uint8_t> data, size_t& at) {
  while (at < data.size()) {
    size_t length = data[at++];
    if (length == 0) return true;
    if (length > data.size() - at) return false;
    at += length;
  }
  return false;
}

// A colour table of 2^(bits+1) entries at at; false when the data ends inside it.
bool ReadColorTable(std::span<const uint8_t> data, size_t& at, uint8_t packed, GifHeader& header) {
  int count = 1 << ((packed & 7) + 1);
  size_t bytes = static_cast<size_t>(count) * 3;
  if (bytes > data.size() - at) return false;
  header.colors.fill(0);
  std::memcpy(header.colors.data(), data.data() + at, bytes);
  header.colorCount = count;
  at += bytes;
  return true;
}

}  // namespace

bool ParseGifHeader(std::span<const uint8_t> data, GifHeader& header) {
  header = GifHeader();
  if (data.size() < kScreenDescriptorEnd) return false;
  if (std::memcmp(data.data(), "GIF87a", 6) == 0) header.version = 0;
  else if (std::memcmp(data.data(), "GIF89a", 6) == 0) header.version = 1;
  else return false;
  size_t at = kScreenDescriptorEnd;
  uint8_t screenPacked = data[10];
  if ((screenPacked & 0x80) && !ReadColorTable(data, at, screenPacked, header)) return false;

  bool transparent = false;
  int transparentIndex = 0;
  while (at < data.size()) {
    uint8_t block = data[at++];
    if (block == kTrailer) return false;
    if (block == kExtension) {
      if (at >= data.size()) return false;
      uint8_t label = data[at++];
      // The graphic control extension's first sub-block: packed byte, delay, transparent index.
      if (label == kGraphicControl && at + 4 < data.size() && data[at] >= 4) {
        transparent = data[at + 1] & 1;
        transparentIndex = data[at + 4];
      }
      if (!SkipSubBlocks(data, at)) return false;
      continue;
    }
    if (block != kImageDescriptor) continue;  // stray bytes between blocks are passed over
    if (kImageDescriptorSize - 1 > data.size() - at) return false;
    const uint8_t* descriptor = data.data() + at - 1;
    header.width = Read16(descriptor + 5);
    header.height = Read16(descriptor + 7);
    uint8_t packed = descriptor[9];
    header.interlaced = packed & 0x40;
    at += kImageDescriptorSize - 1;
    if (header.width <= 0 || header.height <= 0 || header.width > kLargestGifSide || header.height > kLargestGifSide)
      return false;
    if ((packed & 0x80) && !ReadColorTable(data, at, packed, header)) return false;
    if (at >= data.size()) return false;
    header.dataOffset = at;
    // An index outside the colour table names no colour.
    header.transparent = transparent && transparentIndex < header.colorCount;
    header.transparentIndex = header.transparent ? transparentIndex : 0;
    return true;
  }
  return false;
}

}  // namespace app

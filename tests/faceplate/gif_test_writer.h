#pragma once
// Writes the GIF files the image tests feed to the player's decoder and to the reference
// decoders: a plain LZW coder of its own with switches for the variants that decoders meet.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace giftest {

struct GifPicture {
  int width = 1, height = 1;
  int minimumCodeSize = 8;
  std::vector<uint8_t> colors;  // RGB triples; its size must be 3 * 2^n
  bool localTable = false;      // the table goes with the image, the global flag stays clear
  bool interlaced = false;
  std::vector<uint8_t> pixels;  // width * height indices, top row first
  int subBlockSize = 255;
  bool clearCodes = true;       // false: a full table is kept (no clear) until the end
  bool endCode = true;
  bool extensionsToSkip = false;  // a comment and an application extension before the image
  bool secondImage = false;
  int transparentIndex = -1;    // >= 0: a graphic control extension with this index
  bool gif87a = false;
};

inline void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline int TableBits(size_t colorBytes) {
  int bits = 1;
  while ((3u << bits) < colorBytes) ++bits;
  return bits;
}

// Codes LSB first; the bytes go into sub-blocks of the chosen size.
inline std::vector<uint8_t> LzwCode(const std::vector<uint8_t>& indices, int minimum, bool clearCodes, bool endCode) {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](int code, int width) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) bytes.push_back(static_cast<uint8_t>(bits & 0xFF)), bits >>= 8, count -= 8;
  };
  const int clear = 1 << minimum, end = clear + 1;
  std::map<std::pair<int, int>, int> table;
  int width = minimum + 1, next = clear + 2;
  put(clear, width);
  int current = indices.empty() ? 0 : indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    auto found = table.find({current, indices[i]});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    put(current, width);
    if (next < 4096) {
      table[{current, indices[i]}] = next++;
      if (next > (1 << width) && width < 12) ++width;
    }
    if (clearCodes && next >= 4095) {
      put(clear, width);
      table.clear();
      width = minimum + 1, next = clear + 2;
    }
    current = indices[i];
  }
  put(current, width);
  if (next < 4096 && next >= (1 << width) && width < 12) ++width;
  if (endCode) put(end, width);
  if (count > 0) bytes.push_back(static_cast<uint8_t>(bits & 0xFF));
  return bytes;
}

inline void SubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, int size) {
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(size)) {
    size_t n = std::min(bytes.size() - at, static_cast<size_t>(size));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

// Rows in the order an interlaced image stores them.
inline std::vector<int> InterlacedRows(int height) {
  std::vector<int> rows;
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

inline void AppendImage(std::vector<uint8_t>& out, const GifPicture& picture, const std::vector<uint8_t>& pixels) {
  out.push_back(0x2C);
  Put16(out, 0), Put16(out, 0), Put16(out, picture.width), Put16(out, picture.height);
  uint8_t packed = picture.interlaced ? 0x40 : 0;
  if (picture.localTable) packed |= static_cast<uint8_t>(0x80 | (TableBits(picture.colors.size()) - 1));
  out.push_back(packed);
  if (picture.localTable) out.insert(out.end(), picture.colors.begin(), picture.colors.end());
  std::vector<uint8_t> ordered;
  if (picture.interlaced) {
    for (int y : InterlacedRows(picture.height))
      ordered.insert(ordered.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                     pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
  } else {
    ordered = pixels;
  }
  out.push_back(static_cast<uint8_t>(picture.minimumCodeSize));
  SubBlocks(out, LzwCode(ordered, picture.minimumCodeSize, picture.clearCodes, picture.endCode), picture.subBlockSize);
}

inline std::vector<uint8_t> WriteGif(const GifPicture& picture) {
  std::vector<uint8_t> out;
  std::string signature = picture.gif87a ? "GIF87a" : "GIF89a";
  out.insert(out.end(), signature.begin(), signature.end());
  Put16(out, picture.width), Put16(out, picture.height);
  if (picture.localTable) {
    out.push_back(0x70);
  } else {
    int bits = TableBits(picture.colors.size());
    out.push_back(static_cast<uint8_t>(0x80 | 0x70 | (bits - 1)));
  }
  out.push_back(0), out.push_back(0);
  if (!picture.localTable) out.insert(out.end(), picture.colors.begin(), picture.colors.end());
  if (picture.extensionsToSkip) {
    out.insert(out.end(), {0x21, 0xFE});
    SubBlocks(out, std::vector<uint8_t>(300, 'c'), 255);
    out.insert(out.end(), {0x21, 0xFF, 11});
    std::string app = "NETSCAPE2.0";
    out.insert(out.end(), app.begin(), app.end());
    out.insert(out.end(), {3, 1, 0, 0, 0});
  }
  if (picture.transparentIndex >= 0)
    out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(picture.transparentIndex), 0});
  AppendImage(out, picture, picture.pixels);
  if (picture.secondImage) {
    std::vector<uint8_t> other(picture.pixels.size());
    for (size_t i = 0; i < other.size(); ++i) other[i] = static_cast<uint8_t>(picture.pixels[i] ^ 1);
    AppendImage(out, picture, other);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace giftest

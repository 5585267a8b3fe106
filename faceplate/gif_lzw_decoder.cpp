#include "faceplate/gif_lzw_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace app {

namespace {

constexpr int kMaxCodes = 4096;

// The sub-blocks' payload, gathered so the bit reader sees one run of bytes. Stops at the
// zero-length block or where the data ends (ended is then set).
std::vector<uint8_t> GatherSubBlocks(std::span<const uint8_t> data, bool& ended) {
  std::vector<uint8_t> bytes;
  bytes.reserve(data.size());
  size_t at = 0;
  ended = true;
  while (at < data.size()) {
    size_t length = data[at++];
    if (length == 0) {
      ended = false;
      break;
    }
    size_t take = std::min(length, data.size() - at);
    bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
    if (take < length) break;
  }
  return bytes;
}

// Reads codes LSB first; past the end it reports exhausted.
class CodeReader {
 public:
  explicit CodeReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  bool Read(int width, int& code) {
    while (m_count < width) {
      if (m_at >= m_bytes.size()) return false;
      m_bits |= static_cast<uint32_t>(m_bytes[m_at++]) << m_count;
      m_count += 8;
    }
    code = static_cast<int>(m_bits & ((1u << width) - 1));
    m_bits >>= width;
    m_count -= width;
    return true;
  }

 private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
  uint32_t m_bits = 0;
  int m_count = 0;
};

}  // namespace

GifLzwResult DecodeGifLzw(std::span<const uint8_t> data, std::span<uint8_t> out) {
  GifLzwResult result;
  if (data.empty()) {
    result.status = kGifDecodeDataEnded;
    return result;
  }
  int minimum = data[0];
  if (minimum < 2 || minimum > 8) {
    result.status = kGifDecodeBadCodeSize;
    return result;
  }
  bool blocksEnded = false;
  std::vector<uint8_t> bytes = GatherSubBlocks(data.subspan(1), blocksEnded);
  CodeReader reader(bytes);

  // Each code is a string: its last byte, the code before it, its first byte and its length.
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint8_t, kMaxCodes> suffix{};
  std::array<uint8_t, kMaxCodes> first{};
  std::array<uint16_t, kMaxCodes> length{};
  const int clear = 1 << minimum, end = clear + 1;
  for (int i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<uint8_t>(i), length[i] = 1;

  int width = minimum + 1, limit = 1 << width, next = clear + 2;
  int previous = -1;
  size_t at = 0;
  const size_t total = out.size();
  while (at < total) {
    int code;
    if (!reader.Read(width, code)) {
      result.status = kGifDecodeDataEnded;
      break;
    }
    if (code == clear) {
      width = minimum + 1, limit = 1 << width, next = clear + 2, previous = -1;
      continue;
    }
    if (code == end) break;
    if (previous < 0) {
      // The first code after a clear stands for itself.
      if (code >= next) code = 0;
      out[at++] = suffix[code];
      previous = code;
      continue;
    }
    int emitted = code;
    uint8_t head;
    if (code >= next) {
      // Not yet in the table: the previous string and its own first byte.
      if (code > next) ++result.badCodes;
      emitted = previous;
      head = first[previous];
    } else {
      head = first[code];
    }
    // Writes the string back to front, cut at the end of out.
    size_t len = length[emitted];
    size_t stop = at + len;
    int c = emitted;
    for (size_t pos = stop; pos-- > at;) {
      if (pos < total) out[pos] = suffix[c];
      c = prefix[c];
    }
    at = std::min(stop, total);
    if (emitted != code) {
      if (at < total) out[at] = head;
      at = std::min(at + 1, total);
    }
    if (next < limit) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = head;
      first[next] = first[previous];
      length[next] = static_cast<uint16_t>(length[previous] + 1);
      ++next;
      if (next == limit && width < kGifMaxCodeWidth) ++width, limit <<= 1;
    }
    // After a string not yet in the table, that string is the entry just added.
    previous = emitted != code ? next - 1 : code;
  }
  result.pixels = at;
  return result;
}

}  // namespace app

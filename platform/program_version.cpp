/*
 * Finds a program's product version by scanning raw bytes for the fixed version block's signature
 * followed by its structure version, without parsing the file's layout. FindProductVersion scans
 * one buffer; ReadProductVersion feeds it the file one chunk at a time until a block is found, the
 * file ends or the read limit is reached.
 */
#include "platform/program_version.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Signature, structure version, file version (two words), product version (two words).
constexpr size_t kFixedInfoHead = 24;
constexpr uint8_t kSignature[4] = {0xBD, 0x04, 0xEF, 0xFE};
constexpr uint8_t kStructureVersion[4] = {0x00, 0x00, 0x01, 0x00};
constexpr size_t kMaxRead = 64u << 20;
constexpr size_t kChunk = 1u << 20;

// Little-endian: bytes 01 00 02 00 give 0x00020001.
uint32_t Word(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24); }

}  // namespace

std::optional<ProductVersion> FindProductVersion(const uint8_t* bytes, size_t size) {
  for (size_t at = 0; at + kFixedInfoHead <= size; ++at) {
    // The search length stops where a match could no longer hold a whole head.
    const void* found = std::memchr(bytes + at, kSignature[0], size - kFixedInfoHead + 1 - at);
    if (!found) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
    // A signature byte that starts no block is skipped; the loop's increment moves past it.
    if (std::memcmp(bytes + at, kSignature, 4) != 0 || std::memcmp(bytes + at + 4, kStructureVersion, 4) != 0) continue;
    const uint32_t high = Word(bytes + at + 16);
    const uint32_t low = Word(bytes + at + 20);
    // Each word holds two parts, high half first: high 0x00020001 gives parts 2 then 1.
    return ProductVersion{static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high), static_cast<uint16_t>(low >> 16),
                          static_cast<uint16_t>(low)};
  }
  return std::nullopt;
}

std::optional<ProductVersion> ReadProductVersion(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  // Read in chunks that overlap by a block's head, so a block across a chunk's end is found.
  std::vector<uint8_t> buffer;
  std::optional<ProductVersion> version;
  size_t total = 0;
  while (!version && total < kMaxRead) {
    // Keeping the last 23 bytes lets a block that starts near a chunk's end be found with the next
    // chunk.
    const size_t keep = buffer.size() < kFixedInfoHead ? buffer.size() : kFixedInfoHead - 1;
    buffer.erase(buffer.begin(), buffer.end() - static_cast<ptrdiff_t>(keep));
    const size_t before = buffer.size();
    buffer.resize(before + kChunk);
    const size_t got = std::fread(buffer.data() + before, 1, kChunk, file);
    buffer.resize(before + got);
    if (got == 0) break;
    total += got;
    version = FindProductVersion(buffer.data(), buffer.size());
  }
  std::fclose(file);
  return version;
}

}  // namespace platform

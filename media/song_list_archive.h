#pragma once
// The encodings of a song-list file's body, little-endian: element counts (u16, or 0xFFFF and a
// u32 from 65535 up), counted arrays of u16, and counted arrays of texts, each text with its
// length prefix (one byte below 255; else 0xFF and a u16 below 0xFFFE; else 0xFF, 0xFFFF and a
// u32). The reader works on bytes in memory and checks every count and length against the bytes
// that are left before it takes or allocates anything.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media {

class SongListArchiveReader {
 public:
  explicit SongListArchiveReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  // Each returns false when the bytes end too early; nothing is then taken.
  bool ReadBytes(void* out, size_t n);
  bool ReadU16(uint16_t& value);
  bool ReadU32(uint32_t& value);
  bool ReadCount(uint32_t& count);
  bool ReadText(std::string& text);
  // The arrays are replaced by the file's; on a cut array the elements read whole so far stay.
  bool ReadU16Array(std::vector<uint16_t>& values);
  bool ReadTextArray(std::vector<std::string>& texts);

  size_t Remaining() const { return m_bytes.size() - m_pos; }

 private:
  std::span<const uint8_t> m_bytes;
  size_t m_pos = 0;
};

class SongListArchiveWriter {
 public:
  SongListArchiveWriter() = default;
  // Writes into buffer's storage (emptied first), so that a caller saving again and again
  // reuses one allocation; TakeBytes gives it back.
  explicit SongListArchiveWriter(std::string buffer) : m_bytes(std::move(buffer)) { m_bytes.clear(); }
  void Reserve(size_t n) { m_bytes.reserve(n); }
  std::string TakeBytes() { return std::move(m_bytes); }
  void WriteBytes(const void* data, size_t n);
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteCount(uint32_t count);
  void WriteText(const std::string& text);
  void WriteU16Array(const std::vector<uint16_t>& values);
  void WriteTextArray(const std::vector<std::string>& texts);

  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

}  // namespace media

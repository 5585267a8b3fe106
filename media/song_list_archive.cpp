/*
 * Reads and writes the song-list body encodings over bytes in memory. The reader moves m_pos only
 * after a read's bytes are known to be there. Count and text-length prefixes escalate: a sentinel
 * at one width means the value follows at the next width. The writer picks the shortest prefix for
 * each value, using the same sentinels the reader tests for.
 */
#include "media/song_list_archive.h"

#include <cstring>

namespace media {
namespace {

constexpr uint16_t kLongCount = 0xFFFF;
constexpr uint8_t kLongLength = 0xFF;
constexpr uint16_t kVeryLongLength = 0xFFFF;

}  // namespace

bool SongListArchiveReader::ReadBytes(void* out, size_t n) {
  if (n > Remaining()) return false;
  // memcpy is skipped for n 0, so a zero-length read never hands it a possibly null out.
  if (n != 0) std::memcpy(out, m_bytes.data() + m_pos, n);
  m_pos += n;
  return true;
}

bool SongListArchiveReader::ReadU16(uint16_t& value) {
  uint8_t b[2];
  if (!ReadBytes(b, sizeof(b))) return false;
  // Low byte first: bytes 34 12 give 0x1234.
  value = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool SongListArchiveReader::ReadU32(uint32_t& value) {
  uint8_t b[4];
  if (!ReadBytes(b, sizeof(b))) return false;
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool SongListArchiveReader::ReadCount(uint32_t& count) {
  uint16_t shortCount = 0;
  if (!ReadU16(shortCount)) return false;
  // 0xFFFF is the escape, and the count follows as a u32: FF FF 00 00 01 00 reads 65536.
  if (shortCount != kLongCount) {
    count = shortCount;
    return true;
  }
  return ReadU32(count);
}

bool SongListArchiveReader::ReadText(std::string& text) {
  uint8_t shortLength = 0;
  if (!ReadBytes(&shortLength, 1)) return false;
  uint32_t length = shortLength;
  // 0xFF escapes to a u16, and a u16 of 0xFFFF escapes again to a u32.
  if (shortLength == kLongLength) {
    uint16_t mediumLength = 0;
    if (!ReadU16(mediumLength)) return false;
    length = mediumLength;
    if (mediumLength == kVeryLongLength && !ReadU32(length)) return false;
  }
  // The length is checked against the remaining bytes before assign, so a length claiming more
  // than is left allocates nothing.
  if (length > Remaining()) return false;
  text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
  m_pos += length;
  return true;
}

bool SongListArchiveReader::ReadU16Array(std::vector<uint16_t>& values) {
  values.clear();
  uint32_t count = 0;
  if (!ReadCount(count)) return false;
  // Every element takes two bytes: a count the file cannot hold is refused before allocating.
  const bool complete = count <= Remaining() / 2;
  // On a cut array only the whole elements left are read and false is returned: count 10 with 7
  // bytes left reads 3 values.
  const size_t available = complete ? count : Remaining() / 2;
  values.resize(available);
  for (uint16_t& value : values) ReadU16(value);
  return complete;
}

bool SongListArchiveReader::ReadTextArray(std::vector<std::string>& texts) {
  texts.clear();
  uint32_t count = 0;
  if (!ReadCount(count)) return false;
  // Every text takes at least its one-byte length, which bounds the reservation.
  texts.reserve(count <= Remaining() ? count : Remaining());
  for (uint32_t i = 0; i < count; ++i) {
    std::string text;
    // A failed text stops the read with false, keeping the texts read before it.
    if (!ReadText(text)) return false;
    texts.push_back(std::move(text));
  }
  return true;
}

void SongListArchiveWriter::WriteBytes(const void* data, size_t n) { m_bytes.append(static_cast<const char*>(data), n); }

void SongListArchiveWriter::WriteU16(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteBytes(b, sizeof(b));
}

void SongListArchiveWriter::WriteU32(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 24)};
  WriteBytes(b, sizeof(b));
}

void SongListArchiveWriter::WriteCount(uint32_t count) {
  // 65535 itself needs the long form because it is the escape value; 65534 still fits in two
  // bytes.
  if (count < kLongCount) {
    WriteU16(static_cast<uint16_t>(count));
  } else {
    WriteU16(kLongCount);
    WriteU32(count);
  }
}

void SongListArchiveWriter::WriteText(const std::string& text) {
  const size_t length = text.size();
  // Length 254 takes one byte; 255 is the escape and takes FF and a u16.
  if (length < kLongLength) {
    const uint8_t b = static_cast<uint8_t>(length);
    WriteBytes(&b, 1);
  } else {
    WriteBytes(&kLongLength, 1);
    // Length 300 writes FF 2C 01; lengths from 0xFFFE up write FF, FF FF and a u32.
    if (length < kVeryLongLength - 1) {
      WriteU16(static_cast<uint16_t>(length));
    } else {
      WriteU16(kVeryLongLength);
      WriteU32(static_cast<uint32_t>(length));
    }
  }
  WriteBytes(text.data(), length);
}

void SongListArchiveWriter::WriteU16Array(const std::vector<uint16_t>& values) {
  WriteCount(static_cast<uint32_t>(values.size()));
  for (uint16_t value : values) WriteU16(value);
}

void SongListArchiveWriter::WriteTextArray(const std::vector<std::string>& texts) {
  WriteCount(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) WriteText(text);
}

}  // namespace media

#include "engine/aac/bit_stream.h"

#include <new>

namespace engine::aac {

CBitStream::CBitStream(bool packetFraming, int32_t basePacketLength)
    : m_packetFraming(packetFraming), m_basePacketLength(basePacketLength) {}

void CBitStream::ByteAlign() {
  // Only whole bytes enter the cache, so the unread bits past a byte boundary are count mod 8.
  GetBits(m_count % 8);
}

void CBitStream::UngetBits(int n) {
  if (n < 0 || m_count + n > m_loaded) throw AacSourceError{12};
  m_count += n;
}

void CBitStream::TopUp() {
  // At most 64 unread bits; only whole bytes enter, so ByteAlign stays right. With eight bytes
  // of the packet left, the bytes that fit come from one big-endian word.
  const int take = (64 - m_count) / 8;
  if (take == 0) return;
  if (m_packetRemaining >= 8) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = (word << 8) | m_packet[m_packetPos + static_cast<size_t>(i)];
    m_cache = take == 8 ? word : (m_cache << (8 * take)) | (word >> (64 - 8 * take));
    m_packetPos += static_cast<size_t>(take);
    m_packetRemaining -= take;
    m_count += 8 * take;
    m_loaded = m_loaded + 8 * take > 64 ? 64 : m_loaded + 8 * take;
    return;
  }
  while (m_count <= 56 && m_packetRemaining > 0) {
    m_cache = (m_cache << 8) | m_packet[m_packetPos++];
    --m_packetRemaining;
    m_count += 8;
    m_loaded = m_loaded + 8 > 64 ? 64 : m_loaded + 8;
  }
}

void CBitStream::Fill(int n) {
  // Called with m_count < n <= 32, so Fill itself never makes the cache hold more than 39
  // bits (TopUp may have left up to 64 that Fill does not add to).
  while (m_count < n) {
    uint8_t byte = 0;
    if (m_padBits > 0 || !ReadByte(byte)) {
      byte = 0;
      m_padBits += 8;
    }
    m_cache = (m_cache << 8) | byte;
    m_count += 8;
    m_loaded = m_loaded + 8 > 64 ? 64 : m_loaded + 8;
  }
}

bool CBitStream::ReadRaw(uint8_t* dest, uint32_t size) {
  if (m_source == nullptr) throw AacSourceError{12};
  uint32_t total = 0;
  while (total < size) {
    uint32_t got = 0;
    int rc = m_source->ReadBytes(dest + total, size - total, got);
    if (rc != 0) throw AacSourceError{rc};
    if (got == 0) return false;
    total += got;
  }
  return true;
}

bool CBitStream::StartPacket() {
  uint8_t prefix = 0;
  if (!ReadRaw(&prefix, 1)) return false;
  // 64 bits: the base length comes from the stream description and may be anything, so the
  // sum must not overflow before the range check.
  int64_t length;
  if (prefix & 0x80) {
    // Short form: a signed 7-bit offset from the base length.
    int32_t offset = (prefix & 0x40) ? static_cast<int32_t>(prefix & 0x7F) - 128 : (prefix & 0x7F);
    length = int64_t{m_basePacketLength} + offset;
  } else {
    uint8_t rest[3];
    if (!ReadRaw(rest, 3)) return false;
    length = (int64_t{prefix} << 24) | (int64_t{rest[0]} << 16) | (int64_t{rest[1]} << 8) | rest[2];
  }
  if (length < 0 || length > kMaxPacketLength) throw AacSourceError{12};
  if (m_packet.size() < static_cast<size_t>(length)) {
    try {
      m_packet.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      throw AacSourceError{7};
    }
  }
  if (!ReadRaw(m_packet.data(), static_cast<uint32_t>(length))) return false;
  m_packetRemaining = static_cast<int32_t>(length);
  m_packetPos = 0;
  return true;
}

bool CBitStream::ReadByte(uint8_t& byte) {
  if (!m_packetFraming) return ReadRaw(&byte, 1);
  while (m_packetRemaining == 0) {
    if (!StartPacket()) return false;
  }
  byte = m_packet[m_packetPos++];
  --m_packetRemaining;
  return true;
}

}  // namespace engine::aac

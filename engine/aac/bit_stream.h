#pragma once
// CBitStream: the AAC decoder's bit reader. It pulls bytes from its byte source one at a time,
// or, with packet framing, unwraps length-prefixed packets whose boundaries the syntax never
// sees. Bits come most significant first through a 64-bit cache.
#include <cstdint>
#include <vector>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/aac_exception.h"

namespace engine::aac {

// The bit reader interface that syntax fields read through.
class IAacBitReader {
 public:
  virtual ~IAacBitReader() = default;
  virtual void ByteAlign() = 0;
  virtual void UngetBits(int n) = 0;
  virtual uint32_t GetBits(int n) = 0;
};

class CBitStream final : public IAacBitReader {
 public:
  class EEndOfFile : public CAacException {
   public:
    EEndOfFile() : CAacException(kAacEndOfFile, "End of file reached") {}
  };

  // A packet longer than this is refused as malformed: a raw data block of eight channels
  // fits many times over, and a corrupt length must not make the reader allocate gigabytes.
  static constexpr int32_t kMaxPacketLength = 1 << 20;

  CBitStream(bool packetFraming, int32_t basePacketLength);

  void SetSource(IAacByteSource* source) { m_source = source; }

  // Discards the bits up to the next byte boundary of the input.
  void ByteAlign() override;
  // Puts the last n bits back; raises AacSourceError 12 when they have left the cache.
  void UngetBits(int n) override;
  // The next n bits (0..32); raises EEndOfFile when the input ends before them. Inline: the
  // syntax reads most fields through it, a few bits at a time.
  uint32_t GetBits(int n) override {
    if (n == 0) return 0;
    const uint32_t value = PeekBits(n);
    SkipBits(n);
    return value;
  }

  // The next n bits (0..32) without consuming them; past the end of the input they read as 0,
  // and only consuming them raises EEndOfFile.
  uint32_t PeekBits(int n) {
    if (m_count < n) Fill(n);
    return static_cast<uint32_t>((m_cache >> (m_count - n)) & Mask(n));
  }
  // Consumes n bits that PeekBits has shown.
  void SkipBits(int n) {
    if (m_count - n < m_padBits) throw EEndOfFile();
    m_count -= n;
  }
  // The bits the cache holds once topped up from the packet already read; the byte source is
  // not asked, so a look-up may peek this far without reading ahead of the raw data block.
  // The cache is topped up only once it runs below kTopUpBelow bits, which every look-up's
  // width is well under: a call per look-up would cost more than the few bytes it moves.
  int BufferedBits() {
    if (m_count < kTopUpBelow && m_packetRemaining > 0) TopUp();
    return m_count;
  }

 private:
  static constexpr int kTopUpBelow = 32;

  static uint64_t Mask(int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }
  void Fill(int n);
  // Moves whole bytes of the current packet into the cache while they fit.
  void TopUp();
  // The next input byte; false at the end of the input.
  bool ReadByte(uint8_t& byte);
  bool ReadRaw(uint8_t* dest, uint32_t size);
  bool StartPacket();

  IAacByteSource* m_source = nullptr;
  bool m_packetFraming;
  int32_t m_basePacketLength;
  int32_t m_packetRemaining = 0;
  std::vector<uint8_t> m_packet;
  size_t m_packetPos = 0;

  uint64_t m_cache = 0;
  int m_count = 0;    // bits in the cache not yet consumed
  int m_padBits = 0;  // zero bits at the cache's low end that stand for input past its end
  int m_loaded = 0;   // bits the cache holds at all, consumed or not (at most 64)
};

// One fixed-width syntax field: its width and the value last read or set.
class CBitField {
 public:
  explicit CBitField(int width = 0) : m_width(width) {}
  virtual ~CBitField() = default;

  int32_t Read(IAacBitReader& reader) {
    m_value = static_cast<int32_t>(reader.GetBits(m_width));
    return m_value;
  }
  int32_t ReadWidth(IAacBitReader& reader, int width) {
    m_width = width;
    return Read(reader);
  }
  int32_t Value() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }

 private:
  int m_width;
  int32_t m_value = 0;
};

}  // namespace engine::aac

#pragma once
// The data frames of an MP3 file: valid layer III frames that decode to silence and whose
// main-data area carries a byte string, the data-frame payload (the file's Sealtone mark table).
//
// A data frame is the 4-byte header (protection bit set, no CRC), side information describing
// silent granules, the tag name ("VQD") and the payload area. The area is cut into groups of up
// to 10 payload bits, each followed by one marker bit, so that no run of 11 one-bits (a false
// frame sync) occurs. A marker is 0 unless setting it to 1 leaves no run of 11 ones in the 21
// bits from its group's start (the group, the marker and the next 10 bits, bits past the area's
// last group bit counting as 0); such usable markers carry copies of the payload bits that follow
// the frame's group bits. The area's final marker is never usable.
#include <cstddef>
#include <cstdint>

namespace media {

struct CMpegHeader;

// A cursor over bits, most significant bit of byte 0 first. Reads past the buffer give 0 and
// writes past it are dropped; a cursor without a buffer reads 0 and writes nothing.
class CBitCursor {
 public:
  CBitCursor(uint8_t* data, size_t sizeBytes, size_t bitPosition = 0)
      : m_data(data), m_sizeBits(data ? sizeBytes * 8 : 0), m_position(bitPosition) {}
  // Stores the low n bits of value, most significant first (bits above the 32 of value as 0).
  void WriteBits(uint32_t value, unsigned n);
  // n <= 32 bits; more keep only the last 32 read.
  uint32_t ReadBits(unsigned n);
  void Skip(int64_t n);
  size_t GetPosition() const { return m_position; }

 private:
  uint8_t* m_data;
  size_t m_sizeBits;
  size_t m_position;
};

// True when the low `width` bits of value hold a run of n ones.
bool HasRunOfOnes(uint32_t value, unsigned n, unsigned width);

class CMp3EmbeddedFrame {
 public:
  static constexpr size_t kMaxTemplate = 51;
  static constexpr size_t kMaxNameLength = 15;

  // Builds the template from the first bytes of a real layer III frame (at least
  // kInitBytes = 39) and the tag name. Both out values receive the largest frame length (L + 1).
  // False when the header is not a valid layer III header or the name breaks the name rule.
  bool Init(const uint8_t* frame, int* maxLength, int* maxLength2, const char* name);
  // Matches a frame against the template and unpacks its bits (see the .cpp); false for an
  // invalid template, a frame that does not match or one that is cut.
  bool Read(const uint8_t* frame, size_t available, int* frameLength, uint8_t* out, size_t outSizeBytes,
            size_t outBitOffset, size_t* bitsOut, size_t maxBits, size_t skipBits, bool checkOnly) const;

  bool IsValid() const { return m_valid; }
  // Header, side information and name: H bytes.
  const uint8_t* GetTemplate() const { return m_template; }
  int GetTemplateLength() const { return m_templateLength; }
  // The frame length without and with padding.
  int GetFrameLength(bool padded) const { return m_frameLength + (padded ? 1 : 0); }
  int GetBitRate() const { return m_bitRate; }
  int GetSampleRate() const { return m_sampleRate; }

  // The group bits a payload area of `areaBits` bits holds.
  static size_t GroupBitsOf(size_t areaBits);
  // Whether the marker after group k of the area is usable, judged from the group bits of an
  // area laid out in groups and markers.
  static bool IsUsableMarker(const uint8_t* area, size_t areaBits, size_t k);

  static constexpr size_t kInitBytes = 39;

 private:
  uint8_t m_template[kMaxTemplate] = {};
  int m_templateLength = 0;  // H
  int m_frameLength = 0;     // L
  int m_sampleRate = 0;
  int m_bitRate = 0;
  int m_factor = 0;  // 144 for MPEG-1, 72 otherwise
  bool m_valid = false;
};

// The side information of a silent data frame: S - 4 bytes written to out (at most 32).
size_t WriteSilentSideInfo(bool mpeg1, bool mono, uint8_t* out);

}  // namespace media

#pragma once
// CSealtoneDigest: the SHA-1 digest of an audio byte range under an entry's pattern. From the
// start of the range it skips `start` bytes, then digests `include` bytes and skips `skip` bytes
// in turn; with a repeat count the include/skip pair runs `repeat` times per group and a group
// gap of `gap` bytes follows each group. include 0 with repeat 0 digests the whole range.
//
// A pattern that cannot advance (repeat above 0 with include, skip and gap all 0) and a start
// past the range fail instead of looping or reading outside the range.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace foundation {
class CFileIO;
}

namespace media {

struct SealtonePattern {
  uint32_t start = 0;
  uint32_t include = 0;
  uint32_t skip = 0;
  uint32_t repeat = 0;
  uint32_t gap = 0;
};

// SHA-1 of a byte range, as Sealtone certificates and blocks sign it.
void SealtoneSha1(const uint8_t* data, size_t length, uint8_t digest[20]);

class CSealtoneDigest {
 public:
  explicit CSealtoneDigest(const SealtonePattern& pattern) : m_pattern(pattern) {}

  // Over `length` bytes of the file from its current position; false when a read or seek fails.
  bool RunOverFile(foundation::CFileIO& file, uint64_t length);
  // Over a buffer, which stands for the file.
  bool RunOverBuffer(const uint8_t* data, size_t length);
  const uint8_t* GetResult() const { return m_result; }

 private:
  // read(n): digest the next n bytes; skip(n): pass over them. Each answers false on failure.
  bool Run(uint64_t length, const std::function<bool(uint64_t)>& read, const std::function<bool(uint64_t)>& skip);

  SealtonePattern m_pattern;
  uint8_t m_result[20] = {};
};

}  // namespace media

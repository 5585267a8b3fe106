#pragma once
// The piece list the template encoder collects before it computes lengths and writes the DER.
// Element encode functions add their contents through AddContents.
#include <cstdint>

#include "crypto/der_codec.h"

namespace crypto {

class DerEncoder {
 public:
  DerEncoder() = default;
  DerEncoder(const DerEncoder&) = delete;
  DerEncoder& operator=(const DerEncoder&) = delete;
  ~DerEncoder();

  // A primitive element: identifier, then up to 3 prefix bytes and `len` bytes as contents.
  int AddContents(unsigned identifier, const unsigned char* prefix, uint32_t prefixLen, const unsigned char* bytes,
                  uint32_t len);
  // An already encoded element, copied unchanged.
  int AddEncoded(const unsigned char* bytes, uint32_t len);
  int OpenConstructed(unsigned identifier);
  int CloseConstructed();

  // Lengths from the innermost pieces outwards; then the DER into a new block of *len bytes.
  int Finish(unsigned char** out, uint32_t* len);

 private:
  enum class Kind : uint8_t { kContents, kEncoded, kOpen, kClose };
  struct Piece {
    Kind kind;
    unsigned identifier;
    unsigned char prefix[3];
    uint32_t prefixLen;
    const unsigned char* bytes;
    uint32_t len;
    uint32_t contentsLen;  // computed: length of the contents
  };

  int Append(const Piece& piece);
  int Measure(uint32_t* index, uint32_t* encodedLen);
  unsigned char* Write(unsigned char* out, uint32_t* index) const;

  Piece* m_pieces = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
};

}  // namespace crypto

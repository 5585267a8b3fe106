#pragma once
// CSealtoneMark: one Sealtone mark block, a signed statement that a track's audio and texts are
// genuine. Parse checks its layout, its certificate chain and its DSA signature over SHA-1; the
// accessors then answer about its entries. The block stays the caller's and must outlive the mark.
//
// Block layout (big-endian): "STM!", u16 0, 6 bytes, u32 entry count n, 4 bytes, u16 chain
// length K, 2 bytes; n entries; K chain bytes; u16 signature length S, u16 trailer length T; the
// signature (r then s); T trailer bytes. The signature covers the block's first
// (length - 4 - S - T) bytes.
//
// Entry: u32 flags (bit 0 active), four u16 codes, u32 body length L, u8 tail length, 3 bytes,
// the body, the tail. An active entry describes audio; its body holds (from the entry start)
// u32 at 24 (bit 0 preferred), 32 bytes of information at 28 (u32 at 4 of it: bit rate in
// kbit/s), the SHA-1 digest at 60 and the pattern (start, include, skip, repeat, gap) at 80.
//
// Every count and length is checked against the block: an entry, chain, signature or trailer
// that runs past it, and an active entry whose body is too short for those fields, make Parse
// refuse the mark.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/sealtone_cert_chain.h"
#include "media/sealtone_digest.h"

namespace foundation {
class CFileIO;
}

namespace media {

inline constexpr size_t kSealtoneBlockHeadSize = 24;
inline constexpr size_t kSealtoneEntryHeadSize = 20;
inline constexpr size_t kSealtoneAudioBodySize = 80;  // what an active entry's body must hold
inline constexpr size_t kSealtoneInfoSize = 32;

class CSealtoneMark {
 public:
  CSealtoneMark() = default;
  CSealtoneMark(const CSealtoneMark&) = delete;
  CSealtoneMark& operator=(const CSealtoneMark&) = delete;
  virtual ~CSealtoneMark() = default;

  // True when the block is a well-formed mark whose chain and signature verify.
  bool Parse(const uint8_t* block, size_t length);

  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  bool IsEntryActive(int i) const;
  // Bit 0 of the word at entry offset 24, for an active entry; false otherwise.
  bool IsEntryPreferred(int i) const;
  bool GetEntryCodes(int i, uint16_t* first, uint16_t* second, uint16_t* third, uint16_t* fourth) const;
  const uint8_t* GetEntryData(int i, size_t* length) const;
  // The 32-byte information of an active entry; null otherwise.
  const uint8_t* GetEntryInfo(int i, size_t* length) const;
  // True when the entry is active and the digest of `length` bytes of the file from its current
  // position, under the entry's pattern, equals the entry's digest.
  bool VerifyEntryDigest(int i, foundation::CFileIO& file, uint64_t length) const;
  // The entry's pattern; false for an entry that is not active.
  bool GetEntryPattern(int i, SealtonePattern* pattern) const;
  std::unique_ptr<CSealtoneCertChain> CopyCertChain() const;
  const CSealtoneCertChain& GetCertChain() const { return m_chain; }

 private:
  const uint8_t* Entry(int i) const;

  CSealtoneCertChain m_chain;
  std::vector<const uint8_t*> m_entries;
  size_t m_chainLength = 0;
};

}  // namespace media

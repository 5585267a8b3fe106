/*
 * Parses and verifies a Sealtone mark block. m_entries point into the caller's block, so that
 * block must outlive any later entry reads. Parse checks the head, walks the entries, hands the
 * chain bytes to m_chain, and then verifies the block's signature with the last certificate's key.
 * The entry getters read fixed offsets from an entry; VerifyEntryDigest runs the entry's pattern
 * over the file and compares the result with the digest stored in the entry.
 */
#include "media/sealtone_mark.h"

#include <cstring>

#include "crypto/sha1.h"
#include "foundation/file_io.h"
#include "media/big_endian.h"
#include "media/sealtone_digest.h"

namespace media {

namespace {

constexpr size_t kPreferredAt = 24;
constexpr size_t kInfoAt = 28;
constexpr size_t kDigestAt = 60;
constexpr size_t kPatternAt = 80;

}  // namespace

bool CSealtoneMark::Parse(const uint8_t* block, size_t length) {
  m_entries.clear();
  m_chainLength = 0;
  if (!block || length < kSealtoneBlockHeadSize) return false;
  // A block is accepted only if it starts with "STM!" followed by a zero u16.
  if (std::memcmp(block, "STM!", 4) != 0 || ReadBe16(block + 4) != 0) return false;
  const uint32_t count = ReadBe32(block + 12);
  const size_t chainLength = ReadBe16(block + 20);
  // The entry count (u32 at 12) and the chain length (u16 at 20) must both be nonzero.
  if (count == 0 || chainLength == 0) return false;

  size_t at = kSealtoneBlockHeadSize;
  std::vector<const uint8_t*> entries;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < kSealtoneEntryHeadSize) return false;
    const uint8_t* entry = block + at;
    const uint64_t bodyLength = ReadBe32(entry + 12);
    // An entry spans its head, its body (u32 at 12) and the number of extra bytes in byte 16. The
    // sum is 64-bit, so it cannot wrap before the check.
    const uint64_t size = kSealtoneEntryHeadSize + bodyLength + entry[16];
    if (size > length - at) return false;
    // An entry with bit 0 of its first u32 set (active) must have at least kSealtoneAudioBodySize
    // body bytes.
    if ((ReadBe32(entry) & 1) && bodyLength < kSealtoneAudioBodySize) return false;
    entries.push_back(entry);
    at += static_cast<size_t>(size);
  }
  // The entries are kept even if the chain or signature check fails below; m_chainLength is set
  // only for a valid chain.
  m_entries = std::move(entries);

  if (length - at < chainLength) return false;
  // Since the chain length is nonzero, a valid chain holds at least one certificate, so a last key
  // exists.
  if (m_chain.SetData(block + at, chainLength) != kSealtoneChainValid) return false;
  m_chainLength = chainLength;
  at += chainLength;

  if (length - at < 4) return false;
  const size_t signatureLength = ReadBe16(block + at);
  const size_t trailerLength = ReadBe16(block + at + 2);
  // length - at is at least 4 here, so the subtraction cannot wrap.
  if (length - at - 4 < signatureLength + trailerLength) return false;
  const uint8_t* signature = block + at + 4;
  uint8_t digest[crypto::kSHA1Length];
  // The signed range runs from the block start up to the final 4 + S + T bytes, counted from the
  // block's end. For example, a 1000-byte block with S 40 and T 0 signs its first 956 bytes.
  SealtoneSha1(block, length - 4 - signatureLength - trailerLength, digest);

  const DsaKeyPtr key = CSealtoneCertChain::DsaKeyFromBlob(m_chain.GetLastKey(), m_chain.GetLastKeyLength());
  if (!key) return false;
  return CSealtoneCertChain::DsaVerifyRawSignature(digest, sizeof digest, signature, signatureLength, key.get()) == 1;
}

const uint8_t* CSealtoneMark::Entry(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_entries.size() ? m_entries[static_cast<size_t>(i)] : nullptr;
}

bool CSealtoneMark::IsEntryActive(int i) const {
  const uint8_t* entry = Entry(i);
  return entry && (ReadBe32(entry) & 1);
}

bool CSealtoneMark::IsEntryPreferred(int i) const {
  // Preferred applies only to active entries: bit 0 of the u32 at offset 24.
  return IsEntryActive(i) && (ReadBe32(Entry(i) + kPreferredAt) & 1);
}

bool CSealtoneMark::GetEntryCodes(int i, uint16_t* first, uint16_t* second, uint16_t* third, uint16_t* fourth) const {
  const uint8_t* entry = Entry(i);
  if (!entry) return false;
  if (first) *first = ReadBe16(entry + 4);
  if (second) *second = ReadBe16(entry + 6);
  if (third) *third = ReadBe16(entry + 8);
  if (fourth) *fourth = ReadBe16(entry + 10);
  return true;
}

const uint8_t* CSealtoneMark::GetEntryData(int i, size_t* length) const {
  const uint8_t* entry = Entry(i);
  if (!entry) return nullptr;
  // The body length comes from the u32 at offset 12; the body starts right after the entry head.
  if (length) *length = ReadBe32(entry + 12);
  return entry + kSealtoneEntryHeadSize;
}

const uint8_t* CSealtoneMark::GetEntryInfo(int i, size_t* length) const {
  if (!IsEntryActive(i)) return nullptr;
  if (length) *length = kSealtoneInfoSize;
  return Entry(i) + kInfoAt;
}

bool CSealtoneMark::GetEntryPattern(int i, SealtonePattern* pattern) const {
  if (!IsEntryActive(i)) return false;
  const uint8_t* p = Entry(i) + kPatternAt;
  *pattern = {ReadBe32(p), ReadBe32(p + 4), ReadBe32(p + 8), ReadBe32(p + 12), ReadBe32(p + 16)};
  return true;
}

bool CSealtoneMark::VerifyEntryDigest(int i, foundation::CFileIO& file, uint64_t length) const {
  SealtonePattern pattern;
  if (!GetEntryPattern(i, &pattern)) return false;
  CSealtoneDigest digest(pattern);
  if (!digest.RunOverFile(file, length)) return false;
  // The 20-byte digest at entry offset 60 must match exactly.
  return std::memcmp(digest.GetResult(), Entry(i) + kDigestAt, crypto::kSHA1Length) == 0;
}

std::unique_ptr<CSealtoneCertChain> CSealtoneMark::CopyCertChain() const {
  // The copy constructor parses and verifies the chain bytes again.
  return std::make_unique<CSealtoneCertChain>(m_chain);
}

}  // namespace media

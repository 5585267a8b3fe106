// The signed chunk-digest table of a finished second-layout track file: the table's RSA
// signature under a certificate chain that leads to the built-in root, and the SHA-1 digest of
// every chunk the table names.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "crypto/bsl.h"
#include "crypto/cert_chain_store.h"
#include "foundation/byte_cursor.h"
#include "media/track_file_source.h"

namespace media {

namespace {

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

// The DER certificates of a chain block already validated by the store.
std::vector<std::vector<uint8_t>> ChainCertificates(const uint8_t* block, size_t length) {
  std::vector<std::vector<uint8_t>> certificates;
  foundation::CByteCursor cursor(block, length);
  const uint32_t total = cursor.GetLong();
  while (!cursor.HasOverrun() && cursor.GetSize() < size_t{total} + 4) {
    const uint32_t word = cursor.GetLong();
    const uint32_t n = word & 0xFFFFFF;
    const uint8_t* der = cursor.GetCurrent();
    if (cursor.HasOverrun() || der == nullptr || !cursor.Skip(n + (word >> 24))) break;
    certificates.emplace_back(der, der + n);
  }
  return certificates;
}

}  // namespace

int CTrackFileSource::VerifyChunkDigest(size_t index, uint8_t digest[20]) {
  if (index >= m_directory.size()) return 0;
  const track_chunk_entry& entry = m_directory[index];
  crypto::AlgorithmObject* sha = nullptr;
  if (crypto::BSL_DigestInit(&sha, crypto::kBSLDigestSHA1) != 0 || sha == nullptr) return 0;
  auto update = [&](const uint8_t* data, size_t n) {
    return sha != nullptr && crypto::BSL_DigestUpdate(&sha, data, static_cast<uint32_t>(n)) == 0;
  };
  // Reads n bytes at a chunk-relative offset into the digest, in pieces.
  auto digestRange = [&](uint64_t at, uint64_t n) {
    if (at > entry.length || n > entry.length - at) return false;
    uint8_t buffer[4096];
    while (n > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, sizeof buffer));
      if (!ReadAt(entry.offset + at, buffer, piece) || !update(buffer, piece)) return false;
      at += piece;
      n -= piece;
    }
    return true;
  };
  bool ok = false;
  if (entry.type == kChunkText || entry.type == kChunkSignature) {
    ok = digestRange(0, entry.length);
  } else if (entry.type == kChunkSongFile) {
    const SongFileRecord* record = nullptr;
    for (const SongFileRecord& r : m_records)
      if (r.directoryIndex == static_cast<int>(index)) record = &r;
    if (record != nullptr) {
      const uint8_t zeros[4] = {};
      ok = update(record->raw, kSongFileRecordSize) &&
           ((record->flags & kSongFlagExtraRecords) ? digestRange(kSongFileRecordSize, 4) : update(zeros, 4)) &&
           digestRange(record->seekTableOffset, uint64_t{record->seekCount} * kSeekPointSize);
      ok = ok && WalkExtraRecords(*record, [&](uint32_t head, uint16_t, uint32_t length) {
             ok = digestRange(head, kExtraRecordHeadSize + uint64_t{length});
             return ok;
           }) && ok;
    }
  }
  if (!ok) {
    if (sha) crypto::BSL_DigestFinal(&sha, digest);
    return 0;
  }
  return crypto::BSL_DigestFinal(&sha, digest) == 0 ? 1 : 0;
}

int CTrackFileSource::VerifyChunkDigests(const uint8_t* table, size_t tableLength, const uint8_t* signature,
                                         size_t signatureLength) {
  // The signature block: two words, a skipped field, then the signed attribute bytes.
  foundation::CByteCursor block(signature, signatureLength);
  block.Skip(8);
  block.Skip(block.GetByte());
  const uint8_t attributeLength = block.GetByte();
  const uint8_t* attributes = block.GetCurrent();
  if (block.HasOverrun() || attributes == nullptr || !block.Skip(attributeLength)) return 0;
  m_signedAttributes.assign(attributes, attributes + attributeLength);

  foundation::CByteCursor cursor(table, tableLength);
  const uint8_t* head = cursor.GetCurrent();
  cursor.Skip(8);
  const uint32_t entryCount = cursor.GetLong();
  const uint8_t* entries = cursor.GetCurrent();
  const uint64_t entryBytes = uint64_t{entryCount} * kDigestTableEntrySize;
  if (cursor.HasOverrun() || entryBytes > cursor.GetRemaining()) return 0;
  cursor.Skip(static_cast<size_t>(entryBytes));

  crypto::CCertChainStore store;
  const uint8_t* chain = cursor.GetCurrent();
  if (chain == nullptr) return 0;
  const int chainBytes = store.ParseChainBlock(chain, static_cast<uint32_t>(cursor.GetRemaining()), 1);
  if (chainBytes < 0) return 0;
  unsigned char* keyBytes = nullptr;
  uint32_t keyLength = 0;
  if (!store.GetCertKey(crypto::CCertChainStore::kLastItem, &keyBytes, &keyLength)) return 0;
  const std::unique_ptr<unsigned char, FreeDeleter> key(keyBytes);
  cursor.Skip(static_cast<size_t>(chainBytes));

  // D: SHA-1 over "TvQT" and four zero bytes, the table head and the entries as stored.
  uint8_t lead[8] = {'T', 'v', 'Q', 'T', 0, 0, 0, 0};
  uint8_t d[20];
  crypto::DataItem pieces[3] = {{lead, 8},
                                {const_cast<uint8_t*>(head), static_cast<uint32_t>(kDigestTableHeadSize)},
                                {const_cast<uint8_t*>(entries), static_cast<uint32_t>(entryBytes)}};
  if (crypto::BSL_ComputeDigest(crypto::kBSLDigestSHA1, pieces, 3, d, sizeof d) != 0) return 0;

  const uint32_t signatureBytes = cursor.GetLong();
  const uint16_t spare = cursor.GetShort();
  const uint8_t* algorithm = cursor.GetCurrent();
  cursor.Skip(2);
  const uint8_t* rsa = cursor.GetCurrent();
  // The signature ends the table: a spare word that is not zero or bytes beyond the signature
  // would be bytes no check covers.
  if (cursor.HasOverrun() || algorithm == nullptr || spare != 0 || signatureBytes != cursor.GetRemaining() ||
      rsa == nullptr)
    return 0;
  uint8_t length20[2] = {0x00, 0x14};
  crypto::DataItem message[4] = {{length20, 2},
                                 {d, 20},
                                 {const_cast<uint8_t*>(algorithm), 2},
                                 {m_signedAttributes.data(), attributeLength}};
  const int type = algorithm[0] << 8 | algorithm[1];
  if (crypto::BSL_HashWithRSAVerifyAll(type, rsa, signatureBytes, message, 4, key.get(), keyLength) != 0) return 0;

  foundation::CByteCursor headCursor(head, kDigestTableHeadSize);
  if (headCursor.GetLong() != 0 || headCursor.GetShort() != kDigestTypeSha1 || headCursor.GetShort() != kDigestLengthSha1)
    return 0;

  for (uint32_t i = 0; i < entryCount; ++i) {
    const uint8_t* e = entries + size_t{i} * kDigestTableEntrySize;
    foundation::CByteCursor ec(e, kDigestTableEntrySize);
    ec.Skip(4);
    const uint16_t type16 = ec.GetShort();
    const uint16_t subId = ec.GetShort();
    const uint32_t length = ec.GetLong();
    // An entry for a type without a digest rule passes.
    if (type16 != kChunkText && type16 != kChunkSignature && type16 != kChunkSongFile) continue;
    bool named = false;
    for (size_t k = 0; k < m_directory.size(); ++k) {
      const track_chunk_entry& entry = m_directory[k];
      if (entry.type != type16 || entry.subId != subId || entry.length != length) continue;
      named = true;
      uint8_t digest[20];
      // A chunk with a digest rule that cannot be digested is not vouched for.
      if (!VerifyChunkDigest(k, digest)) return 0;
      if (std::memcmp(digest, e + kDigestTableDigestAt, 20) != 0) return 0;
    }
    // A signed entry for a chunk the directory no longer holds unchanged: the chunk was altered.
    if (!named) return 0;
  }
  m_chainCertificates = ChainCertificates(chain, static_cast<size_t>(chainBytes));
  return 1;
}

}  // namespace media

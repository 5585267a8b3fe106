/*
 * Computes SHA-1 digests for the Sealtone code: SealtoneSha1 over one contiguous range, and
 * CSealtoneDigest over a file or buffer walked under a pattern. Run holds the pattern logic and
 * drives two callbacks. RunOverFile and RunOverBuffer supply a read that feeds their SHA-1 context
 * and a skip that seeks in the file or advances an offset. Each finishes the digest whether or not
 * the walk succeeded.
 */
#include "media/sealtone_digest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "crypto/sha1.h"
#include "foundation/file_io.h"

namespace media {

namespace {

// Size of the stack buffer that file reads go through.
constexpr size_t kReadPiece = 8192;

// The digest takes at most 4 GiB a call; longer ranges go in pieces.
void Sha1Update(crypto::SHA1Context& sha, const uint8_t* data, size_t length) {
  // SHA1Update takes a 32-bit length, so no piece may exceed UINT32_MAX.
  constexpr size_t kLargestPiece = UINT32_MAX;
  while (length > 0) {
    const size_t piece = std::min(length, kLargestPiece);
    crypto::SHA1Update(&sha, data, static_cast<uint32_t>(piece));
    data += piece;
    length -= piece;
  }
}

}  // namespace

void SealtoneSha1(const uint8_t* data, size_t length, uint8_t digest[20]) {
  crypto::SHA1Context sha;
  crypto::SHA1Init(&sha);
  Sha1Update(sha, data, length);
  crypto::SHA1Final(&sha, digest);
}

bool CSealtoneDigest::Run(uint64_t length, const std::function<bool(uint64_t)>& read,
                          const std::function<bool(uint64_t)>& skip) {
  const uint64_t start = m_pattern.start, include = m_pattern.include, skipLength = m_pattern.skip,
                 repeat = m_pattern.repeat, gap = m_pattern.gap;
  uint64_t remaining = length;
  // A start past the range fails; a start equal to the length leaves nothing to digest.
  if (start > remaining) return false;
  if (start > 0) {
    if (!skip(start)) return false;
    remaining -= start;
  }
  // Without include or repeat, all bytes after start are digested in one read.
  if (include == 0 && repeat == 0) return read(remaining);
  if (repeat == 0) {
    while (remaining > 0) {
      if (!read(std::min(include, remaining))) return false;
      // The tail after the last include is not skipped. With include 100 and skip 50: from 120
      // remaining, read 100 and stop; from 300, read 100, skip 50, then read 100 and stop at 150.
      if (include + skipLength >= remaining) break;
      if (!skip(skipLength)) return false;
      remaining -= include + skipLength;
    }
    return true;
  }
  // A group whose pairs are empty digests nothing; only the gap moves the range on.
  const bool emptyPairs = include + skipLength == 0;
  // Repeat with include, skip and gap all 0 could never advance, so it succeeds only if nothing
  // remains.
  if (emptyPairs && gap == 0) return remaining == 0;
  while (remaining > 0) {
    // For example, with include 10, skip 5, repeat 2 and gap 20 from 100: read 10, skip 5, read
    // 10, skip 5, skip 20, leaving 50 for the next group.
    for (uint64_t k = 0; k < repeat && remaining > 0 && !emptyPairs; ++k) {
      if (!read(std::min(include, remaining))) return false;
      if (include + skipLength >= remaining) {
        remaining = 0;
        break;
      }
      if (!skip(skipLength)) return false;
      remaining -= include + skipLength;
    }
    // A gap reaching the end finishes the walk without seeking.
    if (gap >= remaining) break;
    if (!skip(gap)) return false;
    remaining -= gap;
  }
  return true;
}

bool CSealtoneDigest::RunOverFile(foundation::CFileIO& file, uint64_t length) {
  crypto::SHA1Context sha;
  crypto::SHA1Init(&sha);
  uint8_t buffer[kReadPiece];
  const auto read = [&](uint64_t n) {
    while (n > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, sizeof buffer));
      size_t got = 0;
      file.Read(buffer, piece, &got);
      // A short read fails the whole digest.
      if (got != piece) return false;
      Sha1Update(sha, buffer, piece);
      n -= piece;
    }
    return true;
  };
  const auto skip = [&](uint64_t n) {
    // The seek takes a signed offset, so a skip above INT64_MAX fails.
    return n <= INT64_MAX && file.Seek(static_cast<int64_t>(n), SEEK_CUR) == foundation::CFileIO::kOk;
  };
  const bool ok = Run(length, read, skip);
  // The digest is finished even after a failure, so m_result is valid only when ok is true.
  crypto::SHA1Final(&sha, m_result);
  return ok;
}

bool CSealtoneDigest::RunOverBuffer(const uint8_t* data, size_t length) {
  crypto::SHA1Context sha;
  crypto::SHA1Init(&sha);
  size_t at = 0;
  const auto read = [&](uint64_t n) {
    // at never passes length, so length - at cannot wrap; a read or skip past the buffer fails.
    if (n > length - at) return false;
    Sha1Update(sha, data + at, static_cast<size_t>(n));
    at += static_cast<size_t>(n);
    return true;
  };
  const auto skip = [&](uint64_t n) {
    if (n > length - at) return false;
    at += static_cast<size_t>(n);
    return true;
  };
  const bool ok = Run(length, read, skip);
  crypto::SHA1Final(&sha, m_result);
  return ok;
}

}  // namespace media

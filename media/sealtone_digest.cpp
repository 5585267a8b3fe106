#define OPENSSL_SUPPRESS_DEPRECATED  // SHA1_Init and its kin, which OpenSSL 3 deprecates
#include "media/sealtone_digest.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/file_io.h"

namespace media {

namespace {
constexpr size_t kReadPiece = 8192;
}

bool CSealtoneDigest::Run(uint64_t length, const std::function<bool(uint64_t)>& read,
                          const std::function<bool(uint64_t)>& skip) {
  const uint64_t start = m_pattern.start, include = m_pattern.include, skipLength = m_pattern.skip,
                 repeat = m_pattern.repeat, gap = m_pattern.gap;
  uint64_t remaining = length;
  if (start > remaining) return false;
  if (start > 0) {
    if (!skip(start)) return false;
    remaining -= start;
  }
  if (include == 0 && repeat == 0) return read(remaining);
  if (repeat == 0) {
    while (remaining > 0) {
      if (!read(std::min(include, remaining))) return false;
      if (include + skipLength >= remaining) break;
      if (!skip(skipLength)) return false;
      remaining -= include + skipLength;
    }
    return true;
  }
  // A group whose pairs are empty digests nothing; only the gap moves the range on.
  const bool emptyPairs = include + skipLength == 0;
  if (emptyPairs && gap == 0) return remaining == 0;
  while (remaining > 0) {
    for (uint64_t k = 0; k < repeat && remaining > 0 && !emptyPairs; ++k) {
      if (!read(std::min(include, remaining))) return false;
      if (include + skipLength >= remaining) {
        remaining = 0;
        break;
      }
      if (!skip(skipLength)) return false;
      remaining -= include + skipLength;
    }
    if (gap >= remaining) break;
    if (!skip(gap)) return false;
    remaining -= gap;
  }
  return true;
}

bool CSealtoneDigest::RunOverFile(foundation::CFileIO& file, uint64_t length) {
  SHA_CTX sha;
  SHA1_Init(&sha);
  uint8_t buffer[kReadPiece];
  const auto read = [&](uint64_t n) {
    while (n > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, sizeof buffer));
      size_t got = 0;
      file.Read(buffer, piece, &got);
      if (got != piece) return false;
      SHA1_Update(&sha, buffer, piece);
      n -= piece;
    }
    return true;
  };
  const auto skip = [&](uint64_t n) {
    return n <= INT64_MAX && file.Seek(static_cast<int64_t>(n), SEEK_CUR) == foundation::CFileIO::kOk;
  };
  const bool ok = Run(length, read, skip);
  SHA1_Final(m_result, &sha);
  return ok;
}

bool CSealtoneDigest::RunOverBuffer(const uint8_t* data, size_t length) {
  SHA_CTX sha;
  SHA1_Init(&sha);
  size_t at = 0;
  const auto read = [&](uint64_t n) {
    if (n > length - at) return false;
    SHA1_Update(&sha, data + at, static_cast<size_t>(n));
    at += static_cast<size_t>(n);
    return true;
  };
  const auto skip = [&](uint64_t n) {
    if (n > length - at) return false;
    at += static_cast<size_t>(n);
    return true;
  };
  const bool ok = Run(length, read, skip);
  SHA1_Final(m_result, &sha);
  return ok;
}

}  // namespace media

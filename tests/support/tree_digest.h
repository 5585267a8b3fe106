#pragma once
// Test helper: what a folder tree holds, links not followed: each entry's relative path with its
// kind and its bytes' SHA-256 (a link's target text), so that a test can show that every file
// outside the folder a program was told to write in stayed byte-identical.
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace testsupport {

using TreeDigest = std::map<std::string, std::string>;

inline std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

// Entries under skip (a relative path) are left out: the folder the program may write in.
inline TreeDigest DigestTree(const std::string& root, const std::string& skip = {}) {
  namespace fs = std::filesystem;
  TreeDigest digest;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (!skip.empty() && (relative == skip || relative.starts_with(skip + "/"))) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      digest[relative] = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(status)) {
      digest[relative] = "folder";
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      digest[relative] = "file " + Sha256Hex(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    } else {
      digest[relative] = "other";
    }
  }
  return digest;
}

}  // namespace testsupport

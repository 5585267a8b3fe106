#pragma once
// Files of the download tests: a temporary folder, whole-file reads, big-endian numbers, SHA-1
// through OpenSSL, and a song's bytes that show where each of them landed.
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace downloadtest {

namespace fs = std::filesystem;

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
inline uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

inline std::vector<uint8_t> Sha1(const uint8_t* data, size_t n) {
  std::vector<uint8_t> digest(SHA_DIGEST_LENGTH);
  SHA1(data, n, digest.data());
  return digest;
}

// Bytes whose every position differs from its neighbours', so that a misplaced piece shows.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

class Folder {
 public:
  explicit Folder(const std::string& name)
      : m_path(fs::temp_directory_path() / ("tavoro_download_" + name + "_" + std::to_string(getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~Folder() { fs::remove_all(m_path); }
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace downloadtest

#pragma once
// Temporary files for the file-source and file-sink tests, and a source and a sink that take a
// whole file as their data (the readers and writers of real formats derive the same way).
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_errors.h"
#include "engine/file_sink.h"
#include "engine/file_source.h"

namespace engine::testing {

class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : m_path(std::filesystem::temp_directory_path() / ("tavoro_" + name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() { std::filesystem::remove_all(m_path); }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

inline std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Disconnects elements from their buffers when it goes out of scope; declared after the buffer,
// it runs before the buffer is destroyed, as an owner disconnects before deleting a buffer.
class Disconnect {
 public:
  explicit Disconnect(std::initializer_list<CMediaElement*> elements) : m_elements(elements) {}
  ~Disconnect() {
    for (CMediaElement* element : m_elements) {
      element->ClearInput();
      element->ClearOutput();
    }
  }

 private:
  std::vector<CMediaElement*> m_elements;
};

// A source whose data is the file from headerBytes on, with one song file.
class WholeFileSource : public CFileSource {
 public:
  explicit WholeFileSource(CMediaObject* owner, uint32_t headerBytes = 0) : CFileSource(owner), m_header(headerBytes) {}

  int ReadHeader() override {
    if (m_file->Seek(0, SEEK_END) != 0) return kErrFileOpenFailed;
    int64_t size = m_file->Tell();
    if (size < m_header) return kErrFileOpenFailed;
    m_dataOffset = m_header;
    m_dataLength = static_cast<uint32_t>(size - m_header) + m_extraLength;
    m_songFileCount = 1;
    return kEngineOk;
  }
  int OnChunk(uint8_t*, size_t length) override {
    chunkBytes += length;
    return kEngineOk;
  }
  // Pretends the data is longer than the file, as a truncated file does.
  void ClaimExtraLength(uint32_t bytes) { m_extraLength = bytes; }

  size_t chunkBytes = 0;

 private:
  uint32_t m_header;
  uint32_t m_extraLength = 0;
};

// A sink that writes the bytes as they come, after an optional fixed header.
class PlainFileSink : public CFileSink {
 public:
  explicit PlainFileSink(CMediaObject* owner, uint32_t headerBytes = 0) : CFileSink(owner), m_header(headerBytes) {}
  int OnOpened() override {
    m_dataOffset = m_header;
    std::vector<uint8_t> header(m_header, 'H');
    return m_file->Write(header.data(), header.size(), nullptr) == 0 ? kEngineOk : kErrFileOpenFailed;
  }
  int OnClosing() override {
    ++closings;
    return kEngineOk;
  }
  int closings = 0;

 private:
  uint32_t m_header;
};

}  // namespace engine::testing

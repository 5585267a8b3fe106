#pragma once
// The decoder's byte source. The decoder pulls compressed bytes on demand; it never sees
// whole packets or files. Called only on the decoding thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::mp3 {

class CMp3InputStream {
 public:
  virtual ~CMp3InputStream() = default;
  // Copies up to n bytes into buffer and reports how many arrived; fewer than n means the
  // source has no more for now (or at all: see IsEndOfStream).
  virtual void Read(uint8_t* buffer, size_t n, size_t* got) = 0;
  virtual bool IsEndOfStream() = 0;
};

// A byte source over bytes held in memory (tests, fuzzing, raw feeds of a whole file).
// The bytes are copied, so the caller's buffer may go away.
class CMp3MemoryInputStream : public CMp3InputStream {
 public:
  CMp3MemoryInputStream() = default;
  CMp3MemoryInputStream(const uint8_t* data, size_t size) : m_data(data, data + size) {}

  void Read(uint8_t* buffer, size_t n, size_t* got) override;
  bool IsEndOfStream() override { return m_pos >= m_data.size(); }

 private:
  std::vector<uint8_t> m_data;
  size_t m_pos = 0;
};

}  // namespace engine::mp3

#pragma once
// A source filter for tests: hands out a fixed list of byte chunks, one per pull, the last with the
// end flag. Handed a buffer, it fills it from the chunks (a chunk source that respects the pull
// contract). An optional hook runs before the first pull (a decoder reporting its format).
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/filter.h"

namespace engine {

class ScriptedSource : public CFilter {
 public:
  explicit ScriptedSource(std::vector<std::vector<uint8_t>> chunks) : m_chunks(std::move(chunks)) {}

  std::function<void()> beforeFirstPull;
  int pulls = 0;

  QVfiltErr Pull(uint32_t, CMediaBuffer** buffer) override {
    if (pulls++ == 0 && beforeFirstPull) beforeFirstPull();
    if (*buffer == nullptr) {
      const std::vector<uint8_t> chunk = m_next < m_chunks.size() ? m_chunks[m_next] : std::vector<uint8_t>{};
      ++m_next;
      CMediaBuffer* out = CMediaBuffer::New(static_cast<uint32_t>(chunk.size()));
      if (!chunk.empty()) std::memcpy(out->GetData(), chunk.data(), chunk.size());
      out->SetLength(static_cast<uint32_t>(chunk.size()));
      out->SetSequenceNumber(static_cast<uint32_t>(m_next - 1));
      out->SetEndOfStream(m_next >= m_chunks.size());
      *buffer = out;
      return QVFILT_OK;
    }
    // Fill the caller's buffer from the remaining bytes.
    CMediaBuffer* out = *buffer;
    while (out->FreeSpace() > 0 && m_next < m_chunks.size()) {
      const std::vector<uint8_t>& chunk = m_chunks[m_next];
      const uint32_t n = std::min<uint32_t>(out->FreeSpace(), static_cast<uint32_t>(chunk.size() - m_offset));
      std::memcpy(out->GetData() + out->GetLength(), chunk.data() + m_offset, n);
      out->SetLength(out->GetLength() + n);
      m_offset += n;
      if (m_offset == chunk.size()) {
        ++m_next;
        m_offset = 0;
      }
    }
    out->SetEndOfStream(m_next >= m_chunks.size());
    return QVFILT_OK;
  }

 private:
  std::vector<std::vector<uint8_t>> m_chunks;
  size_t m_next = 0;
  size_t m_offset = 0;
};

// The bytes of a vector of samples.
template <typename T>
std::vector<uint8_t> BytesOf(const std::vector<T>& samples) {
  std::vector<uint8_t> out(samples.size() * sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// Cuts bytes into chunks of the given sizes (cycled).
inline std::vector<std::vector<uint8_t>> CutInto(const std::vector<uint8_t>& bytes, const std::vector<size_t>& sizes) {
  std::vector<std::vector<uint8_t>> chunks;
  size_t at = 0, i = 0;
  while (at < bytes.size()) {
    const size_t n = std::min(sizes[i++ % sizes.size()], bytes.size() - at);
    chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return chunks;
}

}  // namespace engine

#pragma once
// A source filter for tests: hands out a fixed list of packets, one per pull. Handed a buffer, it
// fills it from the packets' bytes (a chunk source that respects the pull contract). An optional
// hook runs before the first pull (a decoder reporting its format).
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/filter.h"

namespace engine {

class ScriptedSource : public CFilter {
 public:
  // One packet as it arrives: bytes, sequence number, start time (when `timed`) and end flag.
  struct Packet {
    std::vector<uint8_t> bytes;
    uint32_t sequence = 0;
    bool timed = false;
    CRationalTime start;
    bool end = false;
  };

  // Chunks numbered from 0, the last with the end flag.
  explicit ScriptedSource(std::vector<std::vector<uint8_t>> chunks) {
    for (size_t i = 0; i < chunks.size(); ++i) {
      Packet p;
      p.bytes = std::move(chunks[i]);
      p.sequence = static_cast<uint32_t>(i);
      p.end = i + 1 == chunks.size();
      m_packets.push_back(std::move(p));
    }
  }
  explicit ScriptedSource(std::vector<Packet> packets) : m_packets(std::move(packets)) {}

  std::function<void()> beforeFirstPull;
  int pulls = 0;

  QVfiltErr Pull(uint32_t, CMediaBuffer** buffer) override {
    if (pulls++ == 0 && beforeFirstPull) beforeFirstPull();
    if (*buffer == nullptr) {
      Packet p;
      if (m_next < m_packets.size()) p = m_packets[m_next];
      else p.end = true;  // pulled past the end: empty end buffers
      ++m_next;
      CMediaBuffer* out = CMediaBuffer::New(static_cast<uint32_t>(p.bytes.size()));
      if (!p.bytes.empty()) std::memcpy(out->GetData(), p.bytes.data(), p.bytes.size());
      out->SetLength(static_cast<uint32_t>(p.bytes.size()));
      out->SetSequenceNumber(p.sequence);
      if (p.timed) out->SetStartTime(p.start);
      out->SetEndOfStream(p.end);
      *buffer = out;
      return QVFILT_OK;
    }
    // Fill the caller's buffer from the remaining bytes.
    CMediaBuffer* out = *buffer;
    while (out->FreeSpace() > 0 && m_next < m_packets.size()) {
      const std::vector<uint8_t>& chunk = m_packets[m_next].bytes;
      const uint32_t n = std::min<uint32_t>(out->FreeSpace(), static_cast<uint32_t>(chunk.size() - m_offset));
      if (n != 0) std::memcpy(out->GetData() + out->GetLength(), chunk.data() + m_offset, n);
      out->SetLength(out->GetLength() + n);
      m_offset += n;
      if (m_offset == chunk.size()) {
        ++m_next;
        m_offset = 0;
      }
    }
    out->SetEndOfStream(m_next >= m_packets.size());
    return QVFILT_OK;
  }

  size_t Remaining() const { return m_next < m_packets.size() ? m_packets.size() - m_next : 0; }

 private:
  std::vector<Packet> m_packets;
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

#pragma once
// A filter that re-chunks what PullChunk produces: handed no buffer it gives out one chunk as it
// comes; handed a buffer it fills it completely from as many chunks as needed, keeping the unused
// part of the last chunk for the next pull. Output buffers are numbered in sequence; a lost input
// chunk (a gap in the chunks' numbers) leaves a gap in the output numbering too.
#include <cstdint>

#include "engine/filter.h"

namespace engine {

class CStreamAdapter : public CFilter {
 public:
  // zeroFill: the last, partly filled buffer of a stream is padded with zeros to full length.
  explicit CStreamAdapter(bool zeroFill) : m_zeroFill(zeroFill ? 1 : 0) {}
  ~CStreamAdapter() override;

  QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) override;
  // The size the next chunk will likely have.
  virtual uint32_t ChunkSize() = 0;
  // Same contract as Pull: with no buffer, makes one; with one, fills it or, when the source
  // only makes its own buffers, replaces the pointer with one of those (the passed buffer stays
  // the caller's).
  virtual QVfiltErr PullChunk(uint32_t pin, CMediaBuffer** buffer) = 0;

 protected:
  // Forgets a pending remainder and restarts the numbering.
  void ResetAdapter();

 private:
  void NoteChunk(const CMediaBuffer* chunk);
  QVfiltErr Fill(uint32_t pin, CMediaBuffer* buffer);

  CMediaBuffer* m_pending = nullptr;
  // Starts one before 0 so that a stream numbered from 0 shows no gap at its first chunk.
  uint32_t m_lastInputSequence = UINT32_MAX;
  uint32_t m_outputSequence = 0;
  uint8_t m_zeroFill;
};

}  // namespace engine

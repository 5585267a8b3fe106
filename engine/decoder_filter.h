#pragma once
// Base of the codec decoder filters: one pull decodes one frame into a new buffer. The decoder
// reads its compressed input only through ReadInput, which pulls input 0 (the packet scheduler's
// output 1) into the decoder's own memory.
//
// Threads: the decode thread pulls; Start runs there too when the scheduler restarts the decoder
// after a gap.
#include <cstdint>

#include "engine/filter.h"
#include "engine/rational_time.h"

namespace engine {

class CDecoderFilter : public CFilter {
 public:
  // Refuses a passed buffer (QVFILT_WRONG_STATE); otherwise makes a buffer of OutputSize bytes,
  // decodes one frame into it and hands it out with start time not valid and the end flag set from
  // the end of the input. A QVfiltErr thrown by the decoder is returned.
  QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) override;

  // Playing time of one decoded frame: {sample rate, samples per frame}.
  virtual void FrameDuration(CRationalTime* out) = 0;
  // Bytes of one decoded frame.
  virtual uint32_t FrameBytes() = 0;
  // Output the decoder withholds after each Start (its start-up delay).
  virtual uint32_t SilenceBytes() = 0;
  // Capacity to allocate for one decoded frame.
  virtual uint32_t OutputSize() = 0;
  // Decodes one frame into memory of OutputSize bytes; sets *length to the bytes produced.
  virtual QVfiltErr Decode(uint8_t* memory, uint32_t* length) = 0;

  bool IsEndOfInput() const { return m_endOfInput != 0; }
  // Why the decoder refused input it read, in words for the user (a stream kind it does not
  // decode, say), or nullptr. Read on the decode thread, or after it has ended.
  const char* RefusalText() const { return m_refusal; }

 protected:
  // Reads up to n compressed bytes into memory; *got is what arrived. The end flag of the input
  // becomes the end-of-input flag.
  QVfiltErr ReadInput(uint32_t n, uint8_t* memory, uint32_t* got);
  void SetEndOfInput(bool end) { m_endOfInput = end ? 1 : 0; }
  // text must be a string literal (it is kept, not copied).
  void NoteRefusal(const char* text) { m_refusal = text; }

 private:
  uint8_t m_endOfInput = 0;
  const char* m_refusal = nullptr;
};

}  // namespace engine

/*
 * Makes one decoded frame per pull and feeds the decoder its compressed input. ReadInput pulls
 * input 0 into a buffer wrapping the decoder's memory and records the end flag, which Pull then
 * copies onto each frame.
 */
#include "engine/decoder_filter.h"

namespace engine {

QVfiltErr CDecoderFilter::Pull(uint32_t /*pin*/, CMediaBuffer** buffer) {
  if (*buffer != nullptr) return QVFILT_WRONG_STATE;
  return CatchFilterErrors([&]() -> QVfiltErr {
    QVfiltErr error = QVFILT_OK;
    // Set in *buffer before Decode runs, so the caller receives it even when decoding fails.
    CMediaBuffer* out = CMediaBuffer::New(OutputSize(), nullptr, &error);
    if (out == nullptr) return error;
    *buffer = out;
    uint32_t length = 0;
    error = Decode(out->GetData(), &length);
    if (error != QVFILT_OK) return error;
    error = out->SetLength(length);
    if (error != QVFILT_OK) return error;
    out->SetStartTimeValid(false);
    out->SetEndOfStream(m_endOfInput != 0);
    return QVFILT_OK;
  });
}

QVfiltErr CDecoderFilter::ReadInput(uint32_t n, uint8_t* memory, uint32_t* got) {
  *got = 0;
  QVfiltErr error = QVFILT_OK;
  CMediaBuffer* wrapper = CMediaBuffer::New(n, memory, &error);
  if (wrapper == nullptr) return error;
  CMediaBuffer* result = wrapper;
  error = PullFromPin(0, &result);
  // The input filled the wrapper itself, so its length and end flag describe the bytes read.
  if (result == wrapper) {
    m_endOfInput = wrapper->IsEndOfStream() ? 1 : 0;
    *got = wrapper->GetLength();
  } else if (error == QVFILT_OK) {
    // The input must fill the memory it is given.
    error = QVFILT_WRONG_STATE;
  }
  // A different buffer handed back is released; the pull's own error is still returned.
  if (result != wrapper) CMediaBuffer::Release(result);
  CMediaBuffer::Release(wrapper);
  return error;
}

}  // namespace engine

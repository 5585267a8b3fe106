/*
 * Re-chunks what PullChunk produces. Pull either hands out one chunk, with the pending remainder
 * taking precedence, or lets Fill pack the caller's buffer; it then makes the result writable and
 * stamps the next output sequence number. Fill drains m_pending first, then pulls new chunks
 * straight into the buffer's free space through a view, or into m_pending when they may not fit.
 * NoteChunk sees each chunk taken from PullChunk once, and that is how input gaps reach the output
 * numbering.
 */
#include "engine/stream_adapter.h"

#include <algorithm>
#include <cstring>

namespace engine {

CStreamAdapter::~CStreamAdapter() { CMediaBuffer::Release(m_pending); }

void CStreamAdapter::ResetAdapter() {
  CMediaBuffer::Release(m_pending);
  m_pending = nullptr;
  m_lastInputSequence = UINT32_MAX;
  m_outputSequence = 0;
}

void CStreamAdapter::NoteChunk(const CMediaBuffer* chunk) {
  // For example, with chunks 4, 5, 7, chunk 7 is not 6, so one output number is skipped and the
  // next stamp comes out one higher.
  if (chunk->GetSequenceNumber() != m_lastInputSequence + 1) ++m_outputSequence;
  m_lastInputSequence = chunk->GetSequenceNumber();
}

QVfiltErr CStreamAdapter::Fill(uint32_t pin, CMediaBuffer* buffer) {
  while (!buffer->IsEndOfStream() && buffer->GetLength() < buffer->GetCapacity()) {
    const uint32_t space = buffer->FreeSpace();
    if (m_pending != nullptr) {
      const uint32_t n = std::min(m_pending->GetLength(), space);
      // The first bytes of a buffer take over the attributes of the chunk they come from.
      if (buffer->GetLength() == 0) buffer->CopyAttributes(m_pending);
      const QVfiltErr error = buffer->Append(m_pending, n);
      if (error != QVFILT_OK) return error;
      if (n == m_pending->GetLength()) {
        buffer->SetEndOfStream(m_pending->IsEndOfStream());
        CMediaBuffer::Release(m_pending);
        m_pending = nullptr;
      } else {
        buffer->SetEndOfStream(false);
        m_pending->Consume(n);
        // The remainder no longer begins at the chunk's start time, so its time is marked invalid.
        m_pending->SetStartTimeValid(false);
      }
      continue;
    }
    const uint32_t chunk = ChunkSize();
    if (chunk > space) {
      CMediaBuffer* next = nullptr;
      const QVfiltErr error = PullChunk(pin, &next);
      if (error != QVFILT_OK) {
        CMediaBuffer::Release(next);
        return error;
      }
      if (next == nullptr) return QVFILT_WRONG_STATE;
      NoteChunk(next);
      m_pending = next;
      continue;
    }
    QVfiltErr error = QVFILT_OK;
    // The view points into the caller's buffer, so the source writes there directly and no copy is
    // needed.
    CMediaBuffer* view = CMediaBuffer::New(chunk, buffer->GetData() + buffer->GetLength(), &error);
    if (view == nullptr) return error;
    CMediaBuffer* filled = view;
    error = PullChunk(pin, &filled);
    if (filled != view) {
      // A chunk source that makes its own buffers (a decoder's frames) hands one back instead of
      // filling the view: it is kept like a chunk pulled without a buffer.
      CMediaBuffer::Release(view);
      if (error != QVFILT_OK || filled == nullptr) {
        CMediaBuffer::Release(filled);
        return error != QVFILT_OK ? error : QVFILT_WRONG_STATE;
      }
      NoteChunk(filled);
      m_pending = filled;
      continue;
    }
    const uint32_t got = std::min(view->GetLength(), space);
    // Bytes the source wrote still count when it also returned an error; that error is returned
    // only after they are added.
    buffer->SetLength(buffer->GetLength() + got);
    buffer->SetEndOfStream(view->IsEndOfStream());
    NoteChunk(view);
    CMediaBuffer::Release(view);
    if (error != QVFILT_OK) return error;
    // A source that gives nothing without ending would spin here forever.
    if (got == 0 && !buffer->IsEndOfStream()) return QVFILT_WRONG_STATE;
  }
  if (buffer->IsEndOfStream() && m_zeroFill) {
    std::memset(buffer->GetData() + buffer->GetLength(), 0, buffer->FreeSpace());
    buffer->SetLength(buffer->GetCapacity());
  }
  return QVFILT_OK;
}

QVfiltErr CStreamAdapter::Pull(uint32_t pin, CMediaBuffer** buffer) {
  return CatchFilterErrors([&]() -> QVfiltErr {
    if (*buffer == nullptr) {
      if (m_pending != nullptr) {
        *buffer = m_pending;
        m_pending = nullptr;
      } else {
        const QVfiltErr error = PullChunk(pin, buffer);
        if (error != QVFILT_OK) return error;
        if (*buffer == nullptr) return QVFILT_WRONG_STATE;
        NoteChunk(*buffer);
      }
    } else {
      const QVfiltErr error = Fill(pin, *buffer);
      if (error != QVFILT_OK) return error;
    }
    QVfiltErr error = QVFILT_OK;
    // MakeWritable may return a different buffer, so the caller's pointer is replaced before the
    // number is stamped.
    CMediaBuffer* writable = (*buffer)->MakeWritable(&error);
    if (writable == nullptr) return error;
    *buffer = writable;
    writable->SetSequenceNumber(m_outputSequence++);
    return QVFILT_OK;
  });
}

}  // namespace engine

#include "engine/file_sink.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_errors.h"
#include "engine/file_source.h"
#include "engine/media_object.h"
#include "engine/ring_buffer.h"

namespace engine {

CFileSink::~CFileSink() { Close(); }

int CFileSink::Open(const std::string& path) {
  Close();
  m_position = 0;
  if (!m_file) m_file = std::make_unique<foundation::CFileIO>();
  if (m_file->Open(path, foundation::CFileIO::kModeCreate) != foundation::CFileIO::kOk) return kErrFileOpenFailed;
  // The drain hands over spans of a few kilobytes; gathered, they reach the system as large
  // writes (each system call costs about as much as copying the span). Without the buffer the
  // stream's own small one serves.
  m_file->SetBufferSize(kWriteBufferBytes);
  return OnOpened();
}

int CFileSink::OnOpened() { return kErrNotSupported; }
int CFileSink::OnClosing() { return kErrNotSupported; }

int CFileSink::Close() {
  Stop();
  // A closed sink must be prepared again before it drains into its next file.
  m_prepared = false;
  if (m_file && m_file->IsOpen()) {
    // The stream's buffer still holds the last spans: a failure to write them is a failed
    // write as well, said once.
    if (m_file->Flush() != foundation::CFileIO::kOk && !m_writeFailed.exchange(true)) ReportError(kErrFileOpenFailed);
    OnClosing();
    // The header written at closing, and the disk itself (a full one), may still refuse.
    const bool synced = m_file->Flush() == foundation::CFileIO::kOk &&
                        (!m_syncOnClose || m_file->Sync() == foundation::CFileIO::kOk);
    if ((m_file->Close() != foundation::CFileIO::kOk || !synced) && !m_writeFailed.exchange(true)) ReportError(kErrFileOpenFailed);
  }
  m_file.reset();
  m_position = 0;
  return kEngineOk;
}

int CFileSink::Prepare() {
  if (m_prepared) return kEngineOk;
  if (!m_file || !m_file->IsOpen()) return kErrMissing;
  if (!m_input) return kErrNoRingBuffer;
  if (m_file->Seek(m_dataOffset, SEEK_SET) != foundation::CFileIO::kOk) return kErrFileOpenFailed;
  m_position = 0;
  m_writeFailed = false;
  // Prepared before the first drain: the producer may commit on its own thread meanwhile.
  m_prepared = true;
  m_drain.Run([this] { Drain(); });
  if (m_owner) m_owner->OnElementRunState(this);
  return kEngineOk;
}

void CFileSink::OnDataAvailable() {
  if (m_file && m_prepared && m_input) m_drain.Run([this] { Drain(); });
}

void CFileSink::Drain() {
  CRingBuffer* input = m_input;
  if (!input || !m_file) return;
  size_t threshold = std::max<size_t>(1, PumpThreshold(input->GetCapacity()));
  size_t available = input->GetReadable();
  while (available >= threshold || (input->IsEndOfData() && available > 0)) {
    size_t n = input->GetContiguousReadable();
    if (n == 0) return;
    uint8_t* span = input->ReserveRead(n);
    if (!span) return;
    size_t written = 0;
    if (m_file->Write(span, n, &written) != foundation::CFileIO::kOk || written < n) {
      // A full disk: keep draining so that the producer never stalls, and say so once.
      if (!m_writeFailed.exchange(true)) ReportError(kErrFileOpenFailed);
    }
    available -= std::min(available, n);
    m_position += static_cast<uint32_t>(written);
    input->CommitRead(n);
  }
}

}  // namespace engine

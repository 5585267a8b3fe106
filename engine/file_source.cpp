#include "engine/file_source.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_errors.h"
#include "engine/media_object.h"
#include "engine/ring_buffer.h"

namespace engine {

size_t PumpThreshold(size_t capacity) { return std::min<size_t>(8192, capacity / 4); }

CFileSource::~CFileSource() { Close(); }

int CFileSource::Open(const std::string& path, int) {
  Close();
  if (!OpenFile(path)) return kErrFileOpenFailed;
  return ReadHeader();
}

bool CFileSource::OpenFile(const std::string& path) {
  if (!m_file) m_file = std::make_unique<foundation::CFileIO>();
  m_file->SetOpeningReadSize(m_openingReadSize);
  const int opened = m_regularFilesOnly ? m_file->OpenRegularForReading(path) : m_file->Open(path, foundation::CFileIO::kModeRead);
  return opened == foundation::CFileIO::kOk;
}

int CFileSource::ReadHeader() { return kErrNotSupported; }
int CFileSource::OnChunk(uint8_t*, size_t) { return kErrNotSupported; }

int CFileSource::Close() {
  Stop();
  m_position = 0;
  // A seek belongs to the file it was made in: the next file opened starts from its beginning.
  m_startPosition = 0;
  m_file.reset();
  return kEngineOk;
}

int CFileSource::Prepare() {
  if (m_prepared) return kEngineOk;
  if (!m_file || !m_file->IsOpen()) return kErrMissing;
  if (!m_output) return kErrNoRingBuffer;
  if (m_songFileCount <= 0) return kErrNoSongFile;
  if (m_file->Seek(int64_t{m_dataOffset} + m_startPosition, SEEK_SET) != foundation::CFileIO::kOk)
    return kErrFileOpenFailed;
  // Never past the data: an end or start beyond it would read what follows the data.
  uint32_t end = m_endPosition != 0 ? std::min(m_endPosition, m_dataLength) : m_dataLength;
  m_remaining = end > m_startPosition ? end - m_startPosition : 0;
  m_position = m_startPosition;
  m_endOfDataSent = false;
  // Prepared before the first push: the consumer may release space (and ask for more) on its
  // own thread before Prepare returns.
  m_prepared = true;
  Pump();
  if (m_owner) m_owner->OnElementRunState(this);
  return kEngineOk;
}

void CFileSource::OnSpaceAvailable() {
  if (m_file && m_prepared && m_output) Pump();
}

void CFileSource::Pump() {
  m_pump.Run([this] { PushChunk(); });
}

void CFileSource::PushChunk() {
  CRingBuffer* output = m_output;
  if (!output || !m_file) return;
  size_t threshold = PumpThreshold(output->GetCapacity());
  while (m_remaining > 0) {
    size_t writable = output->GetWritable();
    if (writable <= threshold && writable < m_remaining) return;
    size_t n = std::min<size_t>(output->GetContiguousWritable(), m_remaining);
    if (n == 0) return;
    uint8_t* span = output->ReserveWrite(n);
    if (!span) return;
    size_t got = 0;
    m_file->Read(span, n, &got);
    if (got > 0) OnChunk(span, got);
    m_remaining -= static_cast<uint32_t>(got);
    m_position += static_cast<uint32_t>(got);
    bool shortRead = got < n;
    // A file shorter than its header says, or one that fails to read: end the data with what
    // arrived, so that the chain finishes, and say why.
    if (shortRead) m_remaining = 0;
    output->CommitWrite(got);
    if (shortRead) ReportError(kErrFileOpenFailed);
  }
  // After the last commit, so that the consumer is never told drained while bytes are pending;
  // once per run.
  if (!m_endOfDataSent) {
    m_endOfDataSent = true;
    output->SetEndOfData(true);
  }
}

}  // namespace engine

#include "foundation/file_io.h"

#include <cstdio>
#include <new>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"

namespace foundation {

// The standard stream offsets reach past 4 GB only where long is 64 bits wide.
static_assert(sizeof(long) >= sizeof(int64_t), "stream offsets must hold 64-bit positions");

CFileIO::~CFileIO() { Close(); }

const char* CFileIO::ModeString(int modeIndex) {
  switch (modeIndex) {
    case kModeRead: return "rb";
    case kModeCreate: return "wb";
    case kModeUpdate: return "r+b";
    case kModeCreateUpdate:
    case kModeWriteTest: return "w+b";
    default: return "r+b";
  }
}

int CFileIO::Open(const std::string& path, int modeIndex) {
  // Reopening must not leak the stream that is open now.
  Close();
  if (modeIndex == kModeRead) {
    m_stream = std::fopen(platform::FileSystemPath(path).c_str(), "rb");
    return m_stream ? kOk : kNotOpen;
  }
  // A file written is never reached through a link at its name: a new one is created, an old one
  // must be a regular file of the user's.
  const bool creates = modeIndex == kModeCreate || modeIndex == kModeCreateUpdate || modeIndex == kModeWriteTest;
  const platform::WriteOpen how = creates ? platform::WriteOpen::kCreateOrTruncate : platform::WriteOpen::kExisting;
  m_stream = platform::OpenStreamForWriting(path, how, ModeString(modeIndex));
  return m_stream ? kOk : kNotOpen;
}

int CFileIO::Close() {
  if (!m_stream) return kNotOpen;
  // A write the system refuses only when the buffer goes out (a full disk) shows here.
  const bool closed = std::fclose(m_stream) == 0;
  m_stream = nullptr;
  m_buffer.reset();
  return closed ? kOk : kFlushFailed;
}

int CFileIO::Seek(int64_t offset, int origin) {
  if (!m_stream) return kNotOpen;
  // Every failed seek is reported: a caller that went on reading from the old position would
  // read the wrong bytes.
  if (std::fseek(m_stream, static_cast<long>(offset), origin) != 0) return kSeekFailed;
  return kOk;
}

int64_t CFileIO::Tell() {
  if (!m_stream) return kNotOpen;
  const long position = std::ftell(m_stream);
  if (position < 0) return kTellFailed;
  return static_cast<int64_t>(position);
}

int CFileIO::Read(void* buffer, size_t n, size_t* count) {
  if (!m_stream) return kNotOpen;
  if (n == 0) {  // the standard functions take no null buffer, even for nothing
    if (count) *count = 0;
    return kOk;
  }
  size_t got = std::fread(buffer, 1, n, m_stream);
  if (count) *count = got;
  if (got == n) return kOk;
  if (std::feof(m_stream)) return kEndOfFile;
  if (std::ferror(m_stream)) return kReadFailed;
  return kOk;
}

int CFileIO::Write(const void* buffer, size_t n, size_t* count) {
  if (!m_stream) return kNotOpen;
  if (n == 0) {
    if (count) *count = 0;
    return kOk;
  }
  size_t put = std::fwrite(buffer, 1, n, m_stream);
  if (count) *count = put;
  if (put < n && std::ferror(m_stream)) return kWriteFailed;
  return kOk;
}

int CFileIO::SetBufferSize(size_t bytes) {
  if (!m_stream) return kNotOpen;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
  if (!buffer || setvbuf(m_stream, buffer.get(), _IOFBF, bytes) != 0) return kFlushFailed;
  // A buffer given before stays in use by nothing once the stream took this one.
  m_buffer = std::move(buffer);
  return kOk;
}

int CFileIO::Flush() {
  if (!m_stream) return kNotOpen;
  return std::fflush(m_stream) == 0 ? kOk : kFlushFailed;
}

int CFileIO::Sync() {
  if (!m_stream) return kNotOpen;
  return platform::SyncStream(m_stream) ? kOk : kFlushFailed;
}

}  // namespace foundation

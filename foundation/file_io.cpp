#include "foundation/file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/positional_read.h"
#include "platform/safe_files.h"

namespace foundation {

// The standard stream offsets reach past 4 GB only where long is 64 bits wide.
static_assert(sizeof(long) >= sizeof(int64_t), "stream offsets must hold 64-bit positions");

namespace {

// The blocks of the last file read by offset that this thread closed: its block, and the head
// that its opening read left. A thread that reads many files in turn (a catalogue taking in a
// folder) allocates them once, not for each file, and spares the allocator a merge of its free
// lists on each free of a block this large. The pointers and flag have no destructor, so a file
// closed while the thread ends still finds them.
constexpr size_t kSpareBlocks = 2;
thread_local uint8_t* t_spareBlocks[kSpareBlocks] = {};
thread_local bool t_spareReleased = false;
struct SpareBlockRelease {
  ~SpareBlockRelease() {
    for (uint8_t*& block : t_spareBlocks) {
      delete[] block;
      block = nullptr;
    }
    t_spareReleased = true;
  }
};
thread_local SpareBlockRelease t_spareBlockRelease;

std::unique_ptr<uint8_t[]> TakeBlock() {
  for (uint8_t*& block : t_spareBlocks)
    if (block) return std::unique_ptr<uint8_t[]>(std::exchange(block, nullptr));
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[CFileIO::kBlockSize]);
}

void KeepBlock(std::unique_ptr<uint8_t[]>& block) {
  if (block && !t_spareReleased) {
    for (uint8_t*& spare : t_spareBlocks) {
      if (spare) continue;
      (void)&t_spareBlockRelease;  // registers the release at the thread's end
      spare = block.release();
      return;
    }
  }
  block.reset();
}

}  // namespace

CFileIO::~CFileIO() {
  Close();
  KeepBlock(m_block);
}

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
  if (modeIndex == kModeRead) return ReadDescriptor(platform::OpenForReading(path));
  // A file written is never reached through a link at its name: a new one is created, an old one
  // must be a regular file of the user's.
  const bool creates = modeIndex == kModeCreate || modeIndex == kModeCreateUpdate || modeIndex == kModeWriteTest;
  const platform::WriteOpen how = creates ? platform::WriteOpen::kCreateOrTruncate : platform::WriteOpen::kExisting;
  m_stream = platform::OpenStreamForWriting(path, how, ModeString(modeIndex));
  return m_stream ? kOk : kNotOpen;
}

int CFileIO::OpenRegularForReading(const std::string& path) {
  Close();
  uint64_t size = 0;
  const int result = ReadDescriptor(platform::OpenRegularFileForReading(path, &size));
  // The open looked at the file already: a question of its size is answered from that look.
  if (result == kOk && m_fd >= 0) m_sizeAtOpen = size;
  return result;
}

int CFileIO::ReadDescriptor(int fd) {
  if (fd < 0) return kNotOpen;
  if (OpenByOffset(fd)) return kOk;
  m_stream = platform::StreamFromDescriptor(fd, "rb");
  return m_stream ? kOk : kNotOpen;
}

bool CFileIO::OpenByOffset(int fd) {
  if (!m_block) m_block = TakeBlock();
  if (!m_block) return false;
  m_fd = fd;
  m_position = 0;
  m_size.reset();
  m_sizeAtOpen.reset();
  m_blockStart = 0;
  m_blockHeld = 0;
  m_bytesFetched = 0;
  // A pipe or a folder cannot be read by offset; nothing of it was consumed.
  if (FillBlock(0, m_openingReadSize)) return true;
  m_fd = -1;
  KeepBlock(m_block);
  return false;
}

bool CFileIO::FillBlock(uint64_t offset, size_t size) {
  uint64_t start = offset - offset % kPageSize;
  // A read that reaches the end takes the file's last pages with it: what looks at the tags
  // there looks a little further back next (an APE tag, the last audio frames).
  const std::optional<uint64_t> end = m_size ? m_size : m_sizeAtOpen;
  if (end && start + size >= *end && *end > kTailBytes) start = std::min(start, (*end - kTailBytes) / kPageSize * kPageSize);
  // Reading on past the bytes held (the head, or the block) starts where they end: none of them
  // is read twice, and the block still reaches a whole block past them.
  for (const uint64_t heldEnd : {uint64_t{m_headHeld}, m_blockStart + m_blockHeld})
    if (offset >= heldEnd && start < heldEnd) start = heldEnd;
  // The block leaving the opening read keeps it as the head: a probe that reads the head, the
  // tail and the head again reads each once.
  if (m_blockStart == 0 && m_blockHeld > 0 && !m_head) {
    std::unique_ptr<uint8_t[]> block = TakeBlock();
    if (block) {
      m_head = std::exchange(m_block, std::move(block));
      m_headHeld = m_blockHeld;
    }
  }
  m_blockHeld = 0;
  m_blockStart = start;
  const long got = FetchAt(start, m_block.get(), size);
  if (got < 0) return false;
  m_blockHeld = static_cast<size_t>(got);
  NoteEnd(start + m_blockHeld, m_blockHeld < size && (m_blockHeld > 0 || start == 0));
  return true;
}

long CFileIO::FetchAt(uint64_t offset, void* buffer, size_t n) {
  const long got = platform::ReadAt(m_fd, offset, buffer, n);
  if (got > 0) m_bytesFetched += static_cast<uint64_t>(got);
  return got;
}

void CFileIO::SetOpeningReadSize(size_t bytes) { m_openingReadSize = std::clamp<size_t>(bytes, 1, kBlockSize); }

void CFileIO::NoteEnd(uint64_t reached, bool atEnd) {
  // A short read of a regular file stops at its end. The end met is final: a file that grows
  // while it is open is read to the size it had then.
  if (atEnd) m_size = reached;
}

std::optional<uint64_t> CFileIO::SizeByOffset() {
  if (!m_size) m_size = m_sizeAtOpen ? m_sizeAtOpen : platform::DescriptorSize(m_fd);
  return m_size;
}

int CFileIO::ReadByOffset(void* buffer, size_t n, size_t* count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  int result = kOk;
  while (got < n) {
    if (m_position < m_headHeld) {
      const size_t at = static_cast<size_t>(m_position);
      const size_t take = std::min(n - got, m_headHeld - at);
      std::memcpy(out + got, m_head.get() + at, take);
      got += take;
      m_position += take;
      continue;
    }
    if (m_position >= m_blockStart && m_position < m_blockStart + m_blockHeld) {
      const size_t at = static_cast<size_t>(m_position - m_blockStart);
      const size_t take = std::min(n - got, m_blockHeld - at);
      std::memcpy(out + got, m_block.get() + at, take);
      got += take;
      m_position += take;
      continue;
    }
    if (m_size && m_position >= *m_size) {
      result = kEndOfFile;
      break;
    }
    long read = 0;
    if (n - got >= kBlockSize) {
      // Large reads (playback) go straight to the caller.
      read = FetchAt(m_position, out + got, n - got);
      if (read > 0) {
        got += static_cast<size_t>(read);
        m_position += static_cast<uint64_t>(read);
      }
      // Nothing at the position says only that the end lies at or before it.
    } else if (FillBlock(m_position, kBlockSize)) {
      read = m_position < m_blockStart + m_blockHeld ? 1 : 0;
    } else {
      read = -1;
    }
    if (read < 0) {
      result = kReadFailed;
      break;
    }
    if (read == 0) {
      result = kEndOfFile;
      break;
    }
  }
  if (count) *count = got;
  return result;
}

int CFileIO::Close() {
  if (m_fd >= 0) {
    platform::CloseDescriptor(m_fd);
    m_fd = -1;
    m_blockHeld = 0;
    KeepBlock(m_head);
    m_headHeld = 0;
    return kOk;
  }
  if (!m_stream) return kNotOpen;
  // A write the system refuses only when the buffer goes out (a full disk) shows here.
  const bool closed = std::fclose(m_stream) == 0;
  m_stream = nullptr;
  m_buffer.reset();
  return closed ? kOk : kFlushFailed;
}

int CFileIO::Seek(int64_t offset, int origin) {
  if (m_fd >= 0) {
    int64_t base = 0;
    if (origin == SEEK_CUR) {
      base = static_cast<int64_t>(m_position);
    } else if (origin == SEEK_END) {
      const std::optional<uint64_t> size = SizeByOffset();
      if (!size) return kSeekFailed;
      base = static_cast<int64_t>(*size);
    } else if (origin != SEEK_SET) {
      return kSeekFailed;
    }
    // An offset from a file's own fields may be anything: no position before the start, and
    // none that overflows.
    if (offset < -base || offset > std::numeric_limits<int64_t>::max() - base) return kSeekFailed;
    m_position = static_cast<uint64_t>(base + offset);
    return kOk;
  }
  if (!m_stream) return kNotOpen;
  // Every failed seek is reported: a caller that went on reading from the old position would
  // read the wrong bytes.
  if (std::fseek(m_stream, static_cast<long>(offset), origin) != 0) return kSeekFailed;
  return kOk;
}

int64_t CFileIO::Tell() {
  if (m_fd >= 0) return static_cast<int64_t>(m_position);
  if (!m_stream) return kNotOpen;
  const long position = std::ftell(m_stream);
  if (position < 0) return kTellFailed;
  return static_cast<int64_t>(position);
}

int CFileIO::Read(void* buffer, size_t n, size_t* count) {
  if (!m_stream && m_fd < 0) return kNotOpen;
  if (n == 0) {  // the standard functions take no null buffer, even for nothing
    if (count) *count = 0;
    return kOk;
  }
  if (m_fd >= 0) return ReadByOffset(buffer, n, count);
  size_t got = std::fread(buffer, 1, n, m_stream);
  if (count) *count = got;
  if (got == n) return kOk;
  if (std::feof(m_stream)) return kEndOfFile;
  if (std::ferror(m_stream)) return kReadFailed;
  return kOk;
}

int CFileIO::Write(const void* buffer, size_t n, size_t* count) {
  if (m_fd >= 0) {
    // Opened for reading only, as a stream opened "rb" refuses a write.
    if (count) *count = 0;
    return n == 0 ? kOk : kWriteFailed;
  }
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
  if (m_fd >= 0) return kOk;  // reads by offset keep a block of their own
  if (!m_stream) return kNotOpen;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[bytes]);
  if (!buffer || setvbuf(m_stream, buffer.get(), _IOFBF, bytes) != 0) return kFlushFailed;
  // A buffer given before stays in use by nothing once the stream took this one.
  m_buffer = std::move(buffer);
  return kOk;
}

int CFileIO::Flush() {
  if (m_fd >= 0) return kOk;
  if (!m_stream) return kNotOpen;
  return std::fflush(m_stream) == 0 ? kOk : kFlushFailed;
}

int CFileIO::Sync() {
  if (m_fd >= 0) return kOk;
  if (!m_stream) return kNotOpen;
  return platform::SyncStream(m_stream) ? kOk : kFlushFailed;
}

}  // namespace foundation

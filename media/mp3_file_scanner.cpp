#include "media/mp3_file_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace media {

namespace {

constexpr size_t kId3v2HeaderSize = 10;
// Tags written back to back are skipped one after another, up to this many.
constexpr int kMaxId3v2Tags = 16;
constexpr char kLyricsBegin[] = "LYRICSBEGIN";
constexpr size_t kLyricsBeginSize = sizeof kLyricsBegin - 1;
// The search for the start of a Lyrics3 block ends this far in front of the ID3v1 tag: the
// largest block, a version-2 one of 999999 bytes with its size field and end marker, fits.
constexpr uint64_t kLyrics3MaxSpan = 999999 + 6 + 9;

}  // namespace

CMp3FileScanner::~CMp3FileScanner() = default;

bool CMp3FileScanner::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (m_file->Seek(static_cast<int64_t>(offset), SEEK_SET) != foundation::CFileIO::kOk) return false;
  size_t got = 0;
  m_file->Read(buffer, n, &got);
  return got == n;
}

uint32_t CMp3FileScanner::SkipId3v2Tags() {
  uint64_t at = 0;
  for (int i = 0; i < kMaxId3v2Tags; ++i) {
    uint8_t head[kId3v2HeaderSize];
    if (!ReadAt(at, head, sizeof head) || std::memcmp(head, "ID3", 3) != 0) break;
    // Version bytes 0xFF and size bytes with the top bit set do not occur in a tag header.
    if (head[3] == 0xFF || head[4] == 0xFF || ((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0) break;
    uint64_t size = 0;
    for (int k = 6; k < 10; ++k) size = (size << 7) | head[k];  // sync-safe
    const bool footer = head[3] >= 4 && (head[5] & 0x10) != 0;
    at += kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
  }
  // A tag that claims more than the file leaves no audio behind it.
  return static_cast<uint32_t>(std::min<uint64_t>(at, m_fileLength));
}

void CMp3FileScanner::FillWindow() {
  if (m_start > 0 && m_start + kWindowSize > sizeof m_window) {
    std::memmove(m_window, m_window + m_start, m_held);
    m_start = 0;
  }
  if (m_held >= kWindowSize) return;
  size_t got = 0;
  m_file->Read(m_window + m_start + m_held, kWindowSize - m_held, &got);
  m_held += got;
  m_readOffset += got;
}

bool CMp3FileScanner::FindSync() {
  FillWindow();
  while (m_held > 3) {
    const uint8_t* w = m_window + m_start;
    size_t consume = 0;
    bool found = false;
    if (IsMpegSync(w)) {
      CMpegHeader header;
      if (header.Parse(w)) {
        m_lastSyncHeader = header;
        m_lastSyncOffset = static_cast<uint32_t>(m_readOffset - m_held);
        found = true;
      }
      consume = 1;
    } else {
      const void* next = std::memchr(w + 1, 0xFF, m_held - 1);
      consume = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - w) : m_held;
    }
    m_start += consume;
    m_held -= consume;
    FillWindow();
    if (found) return true;
  }
  return false;
}

bool CMp3FileScanner::FindFirstFrame(uint32_t from) {
  m_start = 0;
  m_held = 0;
  m_readOffset = from;
  if (m_file->Seek(from, SEEK_SET) != foundation::CFileIO::kOk || !FindSync()) return false;
  m_info.firstFrameOffset = m_lastSyncOffset;
  m_info.firstHeader = m_lastSyncHeader;
  return true;
}

bool CMp3FileScanner::ReadId3v1() {
  uint8_t block[kId3v1Size];
  if (m_fileLength < kId3v1Size || !ReadAt(m_fileLength - kId3v1Size, block, sizeof block)) return false;
  return m_info.id3v1.Parse(block);
}

uint32_t CMp3FileScanner::GetLyrics3Size() {
  const uint64_t tag = m_fileLength - kId3v1Size;
  uint8_t marker[9];
  if (tag < sizeof marker || !ReadAt(tag - sizeof marker, marker, sizeof marker) ||
      std::memcmp(marker, "LYRICS", 6) != 0)
    return 0;
  const uint64_t floor = tag > kLyrics3MaxSpan ? tag - kLyrics3MaxSpan : 0;
  uint8_t window[kWindowSize];
  uint64_t end = tag;
  for (;;) {
    const bool last = end <= kWindowSize || end - kWindowSize <= floor;
    const uint64_t start = end > kWindowSize ? end - kWindowSize : 0;
    if (!ReadAt(start, window, sizeof window)) return 0;
    // Nearest the tag first; a match must end in front of it (the window at the file start can
    // reach into the tag).
    for (size_t i = kWindowSize - kLyricsBeginSize + 1; i-- > 0;) {
      if (start + i + kLyricsBeginSize > tag) continue;
      if (std::memcmp(window + i, kLyricsBegin, kLyricsBeginSize) == 0) return static_cast<uint32_t>(tag - (start + i));
    }
    if (last || start == 0) return 0;
    // Neighbouring windows overlap by the marker's length, so a marker across them is found.
    end = start + kLyricsBeginSize;
  }
}

bool CMp3FileScanner::GetInfo(CMp3FileInfo& out) {
  out.found = false;
  out.hasDataFrames = false;
  out.hasId3v1 = false;
  m_info = CMp3FileInfo();
  uint8_t probe = 0;
  if (!m_file || m_file->Seek(-1, SEEK_END) != foundation::CFileIO::kOk) return false;
  size_t got = 0;
  m_file->Read(&probe, 1, &got);
  if (got != 1) return false;
  if (m_file->Seek(0, SEEK_END) != foundation::CFileIO::kOk) return false;
  const int64_t length = m_file->Tell();
  // Offsets in the record are 32-bit.
  if (length <= 0 || length > int64_t{UINT32_MAX}) return false;
  m_fileLength = static_cast<uint64_t>(length);

  m_info.id3v2Bytes = SkipId3v2Tags();
  m_info.found = FindFirstFrame(m_info.id3v2Bytes);
  if (!m_info.found) {
    out = m_info;
    return true;
  }
  uint64_t end = m_fileLength;
  if (ReadId3v1()) {
    m_info.hasId3v1 = true;
    end -= kId3v1Size;
    m_info.lyrics3Bytes = GetLyrics3Size();
    end -= m_info.lyrics3Bytes;
  }
  // Trailers that reach in front of the first frame leave no audio: the range is empty.
  m_info.audioEnd = static_cast<uint32_t>(std::max<uint64_t>(end, m_info.firstFrameOffset));
  const uint32_t beforeDataFrames = m_info.audioEnd;
  if (FindDataFrames()) {
    m_info.hasDataFrames = true;
    m_info.dataFrameBytes = beforeDataFrames - m_info.audioEnd;
  }
  out = m_info;
  return true;
}

}  // namespace media

#include "media/mp3_file_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/mpeg_stream_confirmation.h"
#include "media/wave_format.h"  // the little-endian reads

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
// Tags written one behind another in front of the ID3v1 tag are taken off, up to this many.
constexpr int kMaxEndTags = 16;

// An APEv2 (or APEv1) tag ends in a 32-byte footer: "APETAGEX", u32 version, u32 size of the
// items and the footer, u32 item count, u32 flags, 8 reserved bytes; all little-endian. With flag
// bit 31 a 32-byte header of the same shape stands in front of the items.
constexpr size_t kApeFooterSize = 32;
constexpr char kApePreamble[] = "APETAGEX";
constexpr size_t kApePreambleSize = sizeof kApePreamble - 1;
constexpr size_t kApeVersionAt = 8;
constexpr size_t kApeSizeAt = 12;
constexpr size_t kApeFlagsAt = 20;
constexpr uint32_t kApeVersion1 = 1000;
constexpr uint32_t kApeVersion2 = 2000;
constexpr uint32_t kApeHasHeader = 0x80000000u;
constexpr uint32_t kApeIsHeader = 0x20000000u;

// An ID3v2.4 tag may end in a footer, "3DI" and otherwise a copy of its header; behind the audio
// that footer is how the tag is found.
constexpr char kId3v2FooterId[] = "3DI";

// The sync-safe size of an ID3v2 header or footer; false when the bytes cannot be one.
bool ReadId3v2Size(const uint8_t head[kId3v2HeaderSize], uint64_t* size) {
  // Version bytes 0xFF and size bytes with the top bit set do not occur in a tag header.
  if (head[3] == 0xFF || head[4] == 0xFF || ((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0) return false;
  *size = 0;
  for (int k = 6; k < 10; ++k) *size = (*size << 7) | head[k];
  return true;
}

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
    uint64_t size = 0;
    if (!ReadAt(at, head, sizeof head) || std::memcmp(head, "ID3", 3) != 0 || !ReadId3v2Size(head, &size)) break;
    const bool footer = head[3] >= 4 && (head[5] & 0x10) != 0;
    at += kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
  }
  // A tag that claims more than the file leaves no audio behind it.
  return static_cast<uint32_t>(std::min<uint64_t>(at, m_fileLength));
}

void CMp3FileScanner::FillWindow() {
  if (m_readAll || m_held >= kSyncLookahead) return;
  std::memmove(m_window, m_window + m_start, m_held);
  m_start = 0;
  const size_t want = sizeof m_window - m_held;
  size_t got = 0;
  m_file->Read(m_window + m_held, want, &got);
  m_readAll = got < want;
  m_held += got;
  m_readOffset += got;
}

bool CMp3FileScanner::FindSync() {
  for (;;) {
    FillWindow();
    if (m_held < 4) return false;
    const uint64_t offset = m_readOffset - m_held;
    if (offset - m_searchStart > kSyncSearchLimit) return false;
    const uint8_t* w = m_window + m_start;
    size_t consume = 1;
    if (IsMpegSync(w)) {
      CMpegHeader header;
      MpegCandidate candidate;
      candidate.bytes = w;
      candidate.held = m_held;
      candidate.heldToFileEnd = m_readAll;
      candidate.audioLeft = m_trailersStart > offset ? m_trailersStart - offset : 0;
      candidate.opensAudio = offset == m_searchStart;
      if (header.Parse(w) && IsConfirmedMpegFrame(candidate, header)) {
        m_lastSyncHeader = header;
        m_lastSyncOffset = static_cast<uint32_t>(offset);
        m_start += 1;
        m_held -= 1;
        return true;
      }
    } else {
      const void* next = std::memchr(w + 1, 0xFF, m_held - 1);
      consume = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - w) : m_held;
    }
    m_start += consume;
    m_held -= consume;
  }
}

bool CMp3FileScanner::FindFirstFrame(uint32_t from) {
  m_start = 0;
  m_held = 0;
  m_readAll = false;
  m_readOffset = from;
  m_searchStart = from;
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

uint64_t CMp3FileScanner::GetApeTagSize(uint64_t end) {
  uint8_t footer[kApeFooterSize];
  if (end < sizeof footer || !ReadAt(end - sizeof footer, footer, sizeof footer) ||
      std::memcmp(footer, kApePreamble, kApePreambleSize) != 0)
    return 0;
  const uint32_t version = ReadLe32(footer + kApeVersionAt);
  const uint32_t flags = ReadLe32(footer + kApeFlagsAt);
  const uint64_t size = ReadLe32(footer + kApeSizeAt);
  if ((version != kApeVersion1 && version != kApeVersion2) || (flags & kApeIsHeader) != 0 || size < kApeFooterSize)
    return 0;
  const bool hasHeader = (flags & kApeHasHeader) != 0;
  const uint64_t whole = size + (hasHeader ? kApeFooterSize : 0);
  if (whole > end) return 0;
  // A header must stand where the size puts it, with the footer's version, size and item count:
  // a size that lies leaves the end alone.
  uint8_t header[kApeFooterSize];
  if (hasHeader && (!ReadAt(end - whole, header, sizeof header) || std::memcmp(header, footer, kApeFlagsAt) != 0))
    return 0;
  return whole;
}

uint64_t CMp3FileScanner::GetAppendedId3v2Size(uint64_t end) {
  uint8_t footer[kId3v2HeaderSize];
  uint64_t size = 0;
  if (end < sizeof footer || !ReadAt(end - sizeof footer, footer, sizeof footer) ||
      std::memcmp(footer, kId3v2FooterId, 3) != 0 || !ReadId3v2Size(footer, &size))
    return 0;
  const uint64_t whole = kId3v2HeaderSize + size + kId3v2HeaderSize;
  if (whole > end) return 0;
  // The footer repeats the header after its identifier: the same version, flags and size.
  uint8_t header[kId3v2HeaderSize];
  if (!ReadAt(end - whole, header, sizeof header) || std::memcmp(header, "ID3", 3) != 0 ||
      std::memcmp(header + 3, footer + 3, sizeof header - 3) != 0)
    return 0;
  return whole;
}

uint64_t CMp3FileScanner::CutEndTags(uint64_t end) {
  for (int i = 0; i < kMaxEndTags; ++i) {
    uint64_t size = GetApeTagSize(end);
    if (size == 0) size = GetAppendedId3v2Size(end);
    if (size == 0) break;
    m_info.endTagBytes += static_cast<uint32_t>(size);
    end -= size;
  }
  return end;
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
  // The trailers first: the frame in front of them is the last one, which no header follows.
  uint64_t end = m_fileLength;
  if (ReadId3v1()) {
    m_info.hasId3v1 = true;
    end -= kId3v1Size;
    m_info.lyrics3Bytes = GetLyrics3Size();
    end -= m_info.lyrics3Bytes;
  }
  end = CutEndTags(end);
  m_trailersStart = end;
  m_info.found = FindFirstFrame(m_info.id3v2Bytes);
  if (!m_info.found) {
    // A file that is no MP3 reports nothing of its trailers either.
    const uint32_t id3v2Bytes = m_info.id3v2Bytes;
    m_info = CMp3FileInfo();
    m_info.id3v2Bytes = id3v2Bytes;
    out = m_info;
    return true;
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

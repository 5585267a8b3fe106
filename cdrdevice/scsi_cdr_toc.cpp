// The track table: filling it from READ TOC answers and reading times out of it.
#include <algorithm>
#include <cstring>

#include "cdrdevice/scsi_cdr.h"

namespace dravik {

namespace {

constexpr int kTocHeaderBytes = 4;

// Descriptors an answer of bytesMoved bytes carries whole, at most the table's size.
int DescriptorsCarried(uint32_t bytesMoved) {
  const uint32_t moved = std::min<uint32_t>(bytesMoved, kTocResponseBytes);
  if (moved < kTocHeaderBytes) return 0;
  return std::min<int>((moved - kTocHeaderBytes) / kTocDescriptorBytes, kTocDescriptors);
}

// Minutes and whole seconds of a span of blocks, as a track's length is shown wherever it is
// read from (a part of a second is not counted).
void SpanToTime(long blocks, _trkTime* time) {
  if (blocks < 0) blocks = 0;  // addresses out of order: no length rather than a huge one
  time->minutes = static_cast<unsigned>(blocks / kBlocksPerMinute);
  time->seconds = static_cast<unsigned>(blocks % kBlocksPerMinute / kBlocksPerSecond);
}

}  // namespace

void SwapAudioWords(unsigned short* data, int bytes) {
  if (!data || bytes < 2) return;
  auto* p = reinterpret_cast<unsigned char*>(data);
  for (int i = 0; i + 1 < bytes; i += 2) std::swap(p[i], p[i + 1]);
}

unsigned char* CScsiCdr::SwapBytes(unsigned char* p, short size) {
  if (size == 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  } else {
    std::swap(p[0], p[1]);
  }
  return p;
}

long CScsiCdr::GetBE32(const unsigned char* p) {
  const uint32_t value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  return static_cast<int32_t>(value);  // a 32-bit long, as the drive's addresses are signed
}

void CScsiCdr::StoreTOC(const unsigned char* tocData, uint32_t bytesMoved) {
  m_tocEntries = 0;
  if (!tocData || bytesMoved < 2) return;
  const unsigned dataLength = (unsigned{tocData[0]} << 8) | tocData[1];
  const int declared = dataLength >= 2 ? static_cast<int>((dataLength - 2) / kTocDescriptorBytes) : 0;
  const int count = std::min(declared, DescriptorsCarried(bytesMoved));
  if (count > 0) std::memcpy(m_toc, tocData + kTocHeaderBytes, static_cast<size_t>(count) * kTocDescriptorBytes);
  m_tocEntries = count;
}

void CScsiCdr::StoreTOCTimes(const unsigned char* tocData, uint32_t bytesMoved, _trkTime* tracks, _trkTime* total,
                             int n) {
  if (!tocData || !tracks || !total || n <= 0) return;
  // The tracks and the lead-out, as far as the answer carries them and the table holds them.
  const int count = std::min(n + 1, DescriptorsCarried(bytesMoved));
  if (count > 0) std::memcpy(m_toc, tocData + kTocHeaderBytes, static_cast<size_t>(count) * kTocDescriptorBytes);
  m_tocEntries = count;
  if (n < count) {
    SpanToTime(GetBE32(m_toc[n] + 4), total);
  } else {
    total->minutes = total->seconds = 0;
  }
  // One record per track the caller has room for (n) and a disc can have.
  const int records = std::min({n, count - 1, kMaxTrackRecords});
  for (int i = 0; i < records; ++i) {
    const bool audio = !(m_toc[i][1] & 0x04);
    if (!audio || m_toc[i][2] > 99) continue;
    SpanToTime(GetBE32(m_toc[i + 1] + 4) - GetBE32(m_toc[i] + 4), &tracks[i]);
  }
}

void CScsiCdr::trackTimeFromTOC(short index, _trkTime* time) {
  if (!time) return;
  if (index < 0 || index + 1 >= kTocDescriptors) {
    *time = _trkTime{0, 0, 0};
    return;
  }
  const long start = GetBE32(m_toc[index] + 4);
  SpanToTime(GetBE32(m_toc[index + 1] + 4) - start, time);
  time->startBlock = static_cast<unsigned>(start);
}

int CScsiCdr::getTrackTimeLen(short track, _trkTime* time) {
  unsigned long start = 0, length = 0;
  if (!time || !getTrackAddrAndLen(track, &start, &length)) return 0;
  SpanToTime(static_cast<long>(length), time);
  time->startBlock = static_cast<unsigned>(start);
  return 1;
}

int CScsiCdr::FinishDiscInfo(int word, int count, int* flags, int* tracks, _trkTime* times, bool timesFromTable) {
  if (flags) *flags = word;
  if (word == 0) return 0;
  count = std::min(count, kMaxTrackRecords);
  if (tracks) *tracks = count;
  if (count < 1 || !times) return 0;
  // A track's own length, the same before and after the disc is closed; the track table's
  // distance to the next start (which holds the next track's pause) only where the drive does
  // not tell the length.
  for (int k = 1; k <= count; ++k)
    if (!getTrackTimeLen(static_cast<short>(k), &times[k - 1]) && (word & 0x80) && timesFromTable)
      trackTimeFromTOC(static_cast<short>(k - 1), &times[k - 1]);
  return 1;
}

}  // namespace dravik

#include "engine/mp3/mp3_bitstream.h"

namespace engine::mp3 {

namespace {
// After this many failed positions in one search the ring is no longer topped up byte by
// byte; the next call continues.
constexpr long kMaxAttempts = 56000;
}  // namespace

void CMp3Bitstream::Reset() {
  CMp3BitBuffer::Reset();
  m_header = CMp3FrameHeader{};
  m_status = kSscSyncSearched;
  m_freeFormatSeen = false;
}

Mp3Ssc CMp3Bitstream::SyncFrame() {
  Mp3Ssc s = m_status;
  if (s == kSscSyncEof) return s;
  bool frameIncomplete = m_header.frameLengthBits != 0 && BitsValid() < static_cast<long>(m_header.frameLengthBits);
  if (frameIncomplete || s == kSscSyncNeedData || s == kSscSyncSearched || BitsValid() <= 0) Fill(true, 4);
  if (BitsValid() < 32)
    s = (s == kSscOk || s == kSscSyncNeedData) ? kSscSyncNeedData : kSscSyncSearched;
  else
    s = Search();
  if (EndOfInput() && (s == kSscSyncSearched || s == kSscSyncNeedData)) s = kSscSyncEof;
  m_status = s;
  return s;
}

Mp3Ssc CMp3Bitstream::Search() {
  ClearCounter();
  long attempts = 0;
  while (BitsValid() >= 32) {
    CMp3FrameHeader header;
    if (header.Parse(Read32())) {
      m_header = header;
      long rest = static_cast<long>(header.frameLengthBits) - 32;
      if (BitsValid() < rest) Fill(true, static_cast<size_t>((rest - BitsValid() + 7) / 8));
      Rewind(GetCounter());
      if (BitsValid() < static_cast<long>(header.frameLengthBits)) return kSscSyncSearched;
      return attempts == 0 ? kSscOk : kSscCrcError;
    }
    if (header.IsFreeFormat()) m_freeFormatSeen = true;
    Rewind(31);
    ClearCounter();
    ++attempts;
    while (attempts < kMaxAttempts && BitsValid() < 32)
      if (Fill(true, 1) == 0) break;
  }
  return kSscSyncSearched;
}

}  // namespace engine::mp3

/*
 * Implements frame synchronisation on top of the bit ring. SyncFrame tops the ring up and calls
 * Search, which tries a header at each bit position, fills until the found frame is whole, and
 * rewinds so the decoder reads from the header. m_status carries the last outcome into the next
 * call. m_bytesIn lets StreamPosition give the bit offsets recorded for free-format runs.
 */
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
  m_bytesIn = 0;
  m_freeFormat.Reset();
}

size_t CMp3Bitstream::FillCounted(size_t n) {
  const size_t got = Fill(true, n);
  m_bytesIn += got;
  return got;
}

// The end status stays until Reset. Four more bytes are pulled when the last frame was incomplete,
// data was wanted, the last search failed, or no bits are valid.
Mp3Ssc CMp3Bitstream::SyncFrame() {
  Mp3Ssc s = m_status;
  if (s == kSscSyncEof) return s;
  bool frameIncomplete = m_header.frameLengthBits != 0 && BitsValid() < static_cast<long>(m_header.frameLengthBits);
  if (frameIncomplete || s == kSscSyncNeedData || s == kSscSyncSearched || BitsValid() <= 0) FillCounted(4);
  // With fewer than 32 bits no header can be read: a stream that was in sync reports that it needs
  // data, and one that was searching stays searching. Either becomes end of stream once input has
  // ended.
  if (BitsValid() < 32)
    s = (s == kSscOk || s == kSscSyncNeedData) ? kSscSyncNeedData : kSscSyncSearched;
  else
    s = Search();
  if (EndOfInput() && (s == kSscSyncSearched || s == kSscSyncNeedData)) s = kSscSyncEof;
  m_status = s;
  return s;
}

// Each failed position rewinds 31 of the 32 bits just read, which moves the search on by one bit.
// A header found after any failed position returns kSscCrcError, which tells the caller that bits
// were skipped.
Mp3Ssc CMp3Bitstream::Search() {
  ClearCounter();
  long attempts = 0;
  while (BitsValid() >= 32) {
    CMp3FrameHeader header;
    const uint64_t at = StreamPosition();
    const uint32_t word = Read32();
    if (header.Parse(word)) {
      m_header = header;
      long rest = static_cast<long>(header.frameLengthBits) - 32;
      if (BitsValid() < rest) FillCounted(static_cast<size_t>((rest - BitsValid() + 7) / 8));
      // The counter was cleared just before the header word was read, so rewinding by it puts the
      // read position back on the header.
      Rewind(GetCounter());
      if (BitsValid() < static_cast<long>(header.frameLengthBits)) return kSscSyncSearched;
      return attempts == 0 ? kSscOk : kSscCrcError;
    }
    if (header.IsFreeFormat()) m_freeFormat.Note(at, word);
    Rewind(31);
    ClearCounter();
    ++attempts;
    // Byte-by-byte topping up stops after kMaxAttempts failed positions or when the source gives
    // nothing; the outer loop then ends once fewer than 32 bits remain.
    while (attempts < kMaxAttempts && BitsValid() < 32)
      if (FillCounted(1) == 0) break;
  }
  return kSscSyncSearched;
}

}  // namespace engine::mp3

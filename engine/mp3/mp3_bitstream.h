#pragma once
// Frame synchronisation over the decoder's 8192-byte input ring: finds the next complete
// layer III frame, bit by bit past anything that is not one.
#include "engine/mp3/mp3_bit_buffer.h"
#include "engine/mp3/mp3_frame_header.h"
#include "engine/mp3/mp3_free_format_run.h"
#include "engine/mp3/mp3_status.h"

namespace engine::mp3 {

class CMp3Bitstream : public CMp3BitBuffer {
 public:
  CMp3Bitstream() : CMp3BitBuffer(8192) { Reset(); }
  void Reset() override;

  // Leaves the read position on the header of a frame whose bits are all in the ring and
  // returns 0, or 0x41010001 when bits were skipped to get there; otherwise a sync warning.
  Mp3Ssc SyncFrame();
  const CMp3FrameHeader& Header() const { return m_header; }
  // Whether the search has passed over a run of free-format frames since the last Reset (not
  // a header-like pattern alone).
  bool FreeFormatSeen() const { return m_freeFormat.Found(); }

 private:
  Mp3Ssc Search();
  // Fill, counting the bytes that came in.
  size_t FillCounted(size_t n);
  // Bits from the start of the stream to the read position.
  uint64_t StreamPosition() const { return m_bytesIn * 8 - static_cast<uint64_t>(BitsValid()); }

  CMp3FrameHeader m_header;
  Mp3Ssc m_status = kSscSyncSearched;
  uint64_t m_bytesIn = 0;  // since Reset
  CMp3FreeFormatRun m_freeFormat;
};

}  // namespace engine::mp3

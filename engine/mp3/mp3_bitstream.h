#pragma once
// Frame synchronisation over the decoder's 8192-byte input ring: finds the next complete
// layer III frame, bit by bit past anything that is not one.
#include "engine/mp3/mp3_bit_buffer.h"
#include "engine/mp3/mp3_frame_header.h"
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
  // Whether the search has passed over a free-format header since the last Reset.
  bool FreeFormatSeen() const { return m_freeFormatSeen; }

 private:
  Mp3Ssc Search();

  CMp3FrameHeader m_header;
  Mp3Ssc m_status = kSscSyncSearched;
  bool m_freeFormatSeen = false;
};

}  // namespace engine::mp3

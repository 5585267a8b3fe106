#pragma once
// Splits the server's byte stream into frames. It is fed pieces of any size, as the connection
// delivers them, and yields each complete frame; a frame that lies wholly inside one piece is
// handed over in place, one that spans pieces is gathered in the reader's own buffer. A bad
// marker, a payload length above 65536 or a refusal frame stops the reader for good: what
// follows is never read.
//
// A reader of the connection that takes some payloads itself (media straight into the playback
// buffer) goes step by step: NextHeader until a frame's header is complete, then either Next
// for the payload as a frame or TakePayload for each piece it took; the next header is due once
// the payload is used up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/qv_wire.h"

struct QvFrame {
  uint16_t type = 0;
  // Valid until the next call of Next.
  std::span<const uint8_t> payload;
};

class QvFrameReader {
 public:
  enum class Result { Frame, NeedMore, Stopped };
  enum class HeaderResult { Complete, NeedMore, Stopped };
  enum class Stop { None, Marker, Length, Refused };

  // Takes bytes from the front of input (advancing it) until one frame is complete (Frame), the
  // input is used up (NeedMore) or the reader stops (Stopped; the rest of input is left). After
  // TakePayload the frame holds what was left of the payload.
  Result Next(std::span<const uint8_t>& input, QvFrame& frame);

  // Takes at most HeaderDue() bytes from the front of input: Complete once the current frame's
  // header is complete and sound (at once when it already was), NeedMore, or Stopped.
  HeaderResult NextHeader(std::span<const uint8_t>& input);
  // Header bytes still wanted: 8 between frames, 0 while a payload is due.
  size_t HeaderDue() const { return kQvFrameHeaderSize - m_headerHave; }
  // The current frame's type and payload length, once its header is complete.
  uint16_t FrameType() const { return m_type; }
  uint32_t PayloadLength() const { return m_length; }
  // Payload bytes of the current frame not yet taken.
  uint32_t PayloadDue() const { return HeaderDue() == 0 ? m_due : 0; }
  // The caller took count bytes of the payload itself (at most PayloadDue(); more are not
  // counted). At the payload's end the next header is due.
  void TakePayload(size_t count);

  Stop StopReason() const { return m_stop; }
  // The code of a refusal frame.
  uint32_t RefusalCode() const { return m_refusalCode; }
  // True when bytes of an unfinished frame have been taken: input that ends now ends inside it.
  bool InsideFrame() const { return m_headerHave > 0; }

 private:
  HeaderResult StopWith(Stop reason);
  void EndFrame();

  uint8_t m_header[kQvFrameHeaderSize] = {};
  size_t m_headerHave = 0;       // header bytes gathered; a full header means the payload is due
  uint16_t m_type = 0;
  uint32_t m_length = 0;
  uint32_t m_due = 0;            // payload bytes still to come
  std::vector<uint8_t> m_payload;  // a payload gathered across pieces
  Stop m_stop = Stop::None;
  uint32_t m_refusalCode = 0;
};

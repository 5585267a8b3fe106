#pragma once
// Splits the server's byte stream into frames. It is fed pieces of any size, as the connection
// delivers them, and yields each complete frame; a frame that lies wholly inside one piece is
// handed over in place, one that spans pieces is gathered in the reader's own buffer. A bad
// marker, a payload length above 65536 or a refusal frame stops the reader for good: what
// follows is never read.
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
  enum class Stop { None, Marker, Length, Refused };

  // Takes bytes from the front of input (advancing it) until one frame is complete (Frame), the
  // input is used up (NeedMore) or the reader stops (Stopped; the rest of input is left).
  Result Next(std::span<const uint8_t>& input, QvFrame& frame);

  Stop StopReason() const { return m_stop; }
  // The code of a refusal frame.
  uint32_t RefusalCode() const { return m_refusalCode; }
  // True when bytes of an unfinished frame have been taken: input that ends now ends inside it.
  bool InsideFrame() const { return m_headerHave > 0; }

 private:
  Result StopWith(Stop reason);

  uint8_t m_header[kQvFrameHeaderSize] = {};
  size_t m_headerHave = 0;       // header bytes gathered; a full header means the payload is due
  uint16_t m_type = 0;
  uint32_t m_length = 0;
  std::vector<uint8_t> m_payload;  // a payload gathered across pieces
  Stop m_stop = Stop::None;
  uint32_t m_refusalCode = 0;
};

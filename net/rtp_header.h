#pragma once
// The fixed RTP header (RFC 1889 section 5.1) of a datagram on the data port, as the receiver
// uses it: version, padding, extension, CSRC count, marker, payload type, sequence number,
// timestamp and SSRC, big-endian, then the CSRC list and an optional extension before the
// payload.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kRtpFixedHeaderSize = 12;
inline constexpr uint8_t kRtpVersion = 2;
// Second bytes 200 to 204 are RTCP packet types (SR, RR, SDES, BYE, APP) that reached the
// data port.
inline constexpr uint8_t kRtcpFirstType = 200;
inline constexpr uint8_t kRtcpLastType = 204;

struct RtpHeader {
  uint8_t version = 0;
  bool padding = false;
  bool extension = false;
  uint8_t csrcCount = 0;
  bool marker = false;
  uint8_t payloadType = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  // Where the payload starts: after the CSRC list and, with the extension bit, after the
  // extension header and its words. Never past the datagram's end when parsing succeeded.
  size_t payloadOffset = 0;
};

enum class RtpParse {
  Ok,
  TooShort,        // under 12 bytes
  BadVersion,      // version other than 2
  Padded,          // padding bit set
  ControlType,     // second byte 200 to 204
  PayloadPastEnd,  // the CSRC list or the extension runs past the datagram's end
};

// Reads the header of a datagram of size bytes; the fields are meaningful only with Ok.
RtpParse ParseRtpHeader(const uint8_t* data, size_t size, RtpHeader& header);

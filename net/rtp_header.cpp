/*
 * Reads an RTP datagram's fixed header, big-endian, into RtpHeader, rejecting short,
 * non-version-2, padded or RTCP-typed datagrams, then finds where the payload starts past the CSRC
 * list and any extension.
 */
#include "net/rtp_header.h"

namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Read32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

RtpParse ParseRtpHeader(const uint8_t* data, size_t size, RtpHeader& header) {
  if (data == nullptr || size < kRtpFixedHeaderSize) return RtpParse::TooShort;
  header.version = data[0] >> 6;
  header.padding = (data[0] & 0x20) != 0;
  header.extension = (data[0] & 0x10) != 0;
  header.csrcCount = data[0] & 0x0F;
  header.marker = (data[1] & 0x80) != 0;
  header.payloadType = data[1] & 0x7F;
  header.sequence = Read16(data + 2);
  header.timestamp = Read32(data + 4);
  header.ssrc = Read32(data + 8);
  if (header.version != kRtpVersion) return RtpParse::BadVersion;
  if (header.padding) return RtpParse::Padded;
  // The whole second byte is tested, marker bit included: 200 is marker plus payload type 72.
  if (data[1] >= kRtcpFirstType && data[1] <= kRtcpLastType) return RtpParse::ControlType;

  // Two CSRCs give 12 + 8 = offset 20.
  size_t offset = kRtpFixedHeaderSize + 4 * size_t{header.csrcCount};
  if (header.extension) {
    // The extension header's second half-word counts the 32-bit words that follow it.
    if (offset + 4 > size) return RtpParse::PayloadPastEnd;
    // A length of 3 adds 4 + 12 = 16 bytes.
    offset += 4 + 4 * size_t{Read16(data + offset + 2)};
  }
  if (offset > size) return RtpParse::PayloadPastEnd;
  header.payloadOffset = offset;
  return RtpParse::Ok;
}

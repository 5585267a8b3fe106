#pragma once
// The frames the client sends: the session request and the control requests, byte for byte.
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/qv_wire.h"

struct QvConnectRequest {
  uint32_t serverAddress = 0;  // IPv4, most significant byte first on the wire (a.b.c.d -> a)
  uint16_t serverPort = 0;
  uint16_t rtcpPort = 0;       // the UDP data port + 1; 0 without UDP delivery
  uint16_t udpPort = 0;        // 0: the audio comes over the TCP connection
  uint16_t flags = 0;          // kQvConnect... as the caller decided them
  uint32_t rate = 0;           // kbit/s
  uint32_t mediaNumber = 0;
  std::string_view mediaName;  // at most 255 bytes (its count is one byte)
  std::string_view clientId;   // at most 255 bytes; empty: none
};

// The QVC_CONNECT frame, 34 + n + m bytes; false (and nothing written) when a text does not fit
// its one-byte count.
bool EncodeConnectRequest(const QvConnectRequest& request, std::vector<uint8_t>& frame);
// QVC_PLAY with a position in ms, kQvPlayStop or kQvPlayResume.
std::vector<uint8_t> EncodePlayRequest(uint32_t value);
// QVC_START; a start at 0 is sent as 1.
std::vector<uint8_t> EncodeStartRequest(uint32_t positionMs);
std::vector<uint8_t> EncodeReadyAck();
std::vector<uint8_t> EncodeDownloadStart(uint32_t serverOffset);
std::vector<uint8_t> EncodeDownloadStop(uint32_t serverOffset);
// QVC_SESSION_START with the two values that say where the file stands; QVC_SESSION_STOP.
std::vector<uint8_t> EncodeSessionStart(uint32_t value1, uint32_t value2);
std::vector<uint8_t> EncodeSessionStop();

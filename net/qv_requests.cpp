/*
 * Builds each client request as one finished frame. StartFrame sizes a vector for header and
 * payload, writes the marker, the request second byte, the type and the payload length, and leaves
 * the cursor at the payload for its caller to fill. WordRequest covers the requests whose payload
 * is one 32-bit word. The size is fixed before any field is written, so it must match the fields
 * written after it; bytes left unwritten stay zero.
 */
#include "net/qv_requests.h"

#include "foundation/byte_cursor.h"

namespace {

// A request frame of the given payload size whose cursor stands at the payload.
std::vector<uint8_t> StartFrame(uint16_t type, uint32_t payloadSize, foundation::CByteCursor& cursor) {
  // Zero-filled and never resized afterwards: the cursor writes straight into this storage.
  std::vector<uint8_t> frame(kQvFrameHeaderSize + payloadSize);
  cursor.Attach(frame.data(), frame.size());
  cursor.PutByte(kQvFrameMarker);
  cursor.PutByte(kQvRequestSecondByte);
  cursor.PutShort(type);
  cursor.PutLong(payloadSize);
  // The caller's cursor still points into the returned frame, since a vector that is returned or
  // move-assigned keeps its storage.
  return frame;
}

std::vector<uint8_t> WordRequest(uint16_t type, uint32_t value) {
  foundation::CByteCursor cursor;
  std::vector<uint8_t> frame = StartFrame(type, 4, cursor);
  cursor.PutLong(value);
  return frame;
}

}  // namespace

bool EncodeConnectRequest(const QvConnectRequest& request, std::vector<uint8_t>& frame) {
  // Each text's length travels in one byte; a longer one fails here, before frame is touched.
  if (request.mediaName.size() > 255 || request.clientId.size() > 255) return false;
  // The fixed part is 24 bytes of fields plus the two count bytes: a 10-byte name and no id give a
  // 36-byte payload, a 44-byte frame.
  uint32_t payloadSize = static_cast<uint32_t>(26 + request.mediaName.size() + request.clientId.size());
  foundation::CByteCursor cursor;
  frame = StartFrame(QVC_CONNECT, payloadSize, cursor);
  cursor.PutLong(request.serverAddress);
  cursor.PutShort(request.serverPort);
  cursor.PutShort(request.rtcpPort);
  cursor.PutShort(request.udpPort);
  cursor.PutShort(request.flags);
  cursor.PutLong(kQvProtocolVersion);
  cursor.PutLong(request.rate);
  cursor.PutLong(request.mediaNumber);
  cursor.PutByte(static_cast<uint8_t>(request.mediaName.size()));
  cursor.PutBytes(request.mediaName.data(), request.mediaName.size());
  cursor.PutByte(static_cast<uint8_t>(request.clientId.size()));
  cursor.PutBytes(request.clientId.data(), request.clientId.size());
  return !cursor.HasOverrun();
}

std::vector<uint8_t> EncodePlayRequest(uint32_t value) { return WordRequest(QVC_PLAY, value); }

std::vector<uint8_t> EncodeStartRequest(uint32_t positionMs) {
  // The server reads 0 as "no position"; the beginning is asked for as 1 ms.
  return WordRequest(QVC_START, positionMs == 0 ? 1 : positionMs);
}

std::vector<uint8_t> EncodeReadyAck() {
  foundation::CByteCursor cursor;
  return StartFrame(QVC_READY_ACK, 0, cursor);
}

// An 8-byte payload: the offset, then the fixed tag word.
std::vector<uint8_t> EncodeDownloadStart(uint32_t serverOffset) {
  foundation::CByteCursor cursor;
  std::vector<uint8_t> frame = StartFrame(QVC_DOWNLOAD_START, 8, cursor);
  cursor.PutLong(serverOffset);
  cursor.PutLong(kQvDownloadStartTag);
  return frame;
}

std::vector<uint8_t> EncodeDownloadStop(uint32_t serverOffset) { return WordRequest(QVC_DOWNLOAD_STOP, serverOffset); }

std::vector<uint8_t> EncodeSessionStart(uint32_t value1, uint32_t value2) {
  foundation::CByteCursor cursor;
  std::vector<uint8_t> frame = StartFrame(QVC_SESSION_START, 8, cursor);
  cursor.PutLong(value1);
  cursor.PutLong(value2);
  return frame;
}

std::vector<uint8_t> EncodeSessionStop() {
  foundation::CByteCursor cursor;
  return StartFrame(QVC_SESSION_STOP, 0, cursor);
}

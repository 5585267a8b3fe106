#pragma once
// The delivery protocol's frame: a marker byte 1, a second byte (2 in every request), a 16-bit
// message type and a 32-bit payload length, big-endian, then the payload. The message types and
// the constants of their payloads.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kQvFrameHeaderSize = 8;
inline constexpr uint8_t kQvFrameMarker = 1;
inline constexpr uint8_t kQvRequestSecondByte = 2;
// The largest payload the client accepts; a longer length ends the reading of the connection.
inline constexpr uint32_t kQvMaxPayload = 65536;
// A refusal is an 8-byte header 0, 0x82, two bytes, and a 32-bit code in place of the length.
inline constexpr uint8_t kQvRefusalMarker = 0;
inline constexpr uint8_t kQvRefusalSecondByte = 0x82;
inline constexpr uint32_t kQvRefusalObsoletePlayer = 16;

// Requests (client to server).
inline constexpr uint16_t QVC_CONNECT = 1;
inline constexpr uint16_t QVC_PLAY = 2;
inline constexpr uint16_t QVC_START = 3;
inline constexpr uint16_t QVC_READY_ACK = 5;
inline constexpr uint16_t QVC_DOWNLOAD_START = 6;
inline constexpr uint16_t QVC_DOWNLOAD_STOP = 7;
// A download session: start (two values that say where the file stands), stop (empty).
inline constexpr uint16_t QVC_SESSION_START = 8;
inline constexpr uint16_t QVC_SESSION_STOP = 9;

// Values of QVC_PLAY other than a position.
inline constexpr uint32_t kQvPlayStop = 0xFFFFFFFFu;
inline constexpr uint32_t kQvPlayResume = 0xFFFFFFFEu;
// The word after the offset of QVC_DOWNLOAD_START.
inline constexpr uint32_t kQvDownloadStartTag = 0x00010003u;
inline constexpr uint32_t kQvProtocolVersion = 7;

// Flags of QVC_CONNECT.
inline constexpr uint16_t kQvConnectTcpDelivery = 1;
inline constexpr uint16_t kQvConnectReconnect = 2;
inline constexpr uint16_t kQvConnectDownload = 4;
inline constexpr uint16_t kQvConnectClientId = 8;

// Server messages.
inline constexpr uint16_t QVS_WELCOME = 0x1001;
inline constexpr uint16_t QVS_READY = 0x1002;
inline constexpr uint16_t QVS_ERROR = 0x1003;
inline constexpr uint16_t QVS_IGNORED = 0x1004;
inline constexpr uint16_t QVS_ITEM = 0x1005;
inline constexpr uint16_t QVS_REPOSITION = 0x1006;
inline constexpr uint16_t QVS_DOWNLOAD_INFO = 0x1007;
inline constexpr uint16_t QVS_DOWNLOAD_DATA = 0x1008;
inline constexpr uint16_t QVS_DOWNLOAD_BLOCK = 0x1009;
inline constexpr uint16_t QVS_MEDIA_DATA = 0x100A;
// A download session: what the file will hold, a piece of one of its chunks, the end.
inline constexpr uint16_t QVS_SESSION_INFO = 0x100B;
inline constexpr uint16_t QVS_SESSION_CHUNK = 0x100C;
inline constexpr uint16_t QVS_SESSION_END = 0x100D;

// Kinds of QVS_ITEM.
inline constexpr uint16_t kQvItemText = 1;
inline constexpr uint16_t kQvItemDataBlock = 4;
inline constexpr uint16_t kQvItemImage = 5;

#pragma once
// Status codes of the MP3 decoder. The top two bits give the severity: 00 success,
// 01 information, 10 warning, 11 error; success and information count as succeeded.
#include <cstdint>

namespace engine::mp3 {

using Mp3Ssc = uint32_t;

inline constexpr Mp3Ssc kSscOk = 0x00000000;
inline constexpr Mp3Ssc kSscInvalidParameter = 0xC0000001;
inline constexpr Mp3Ssc kSscOutOfMemory = 0xC0000002;
inline constexpr Mp3Ssc kSscInvalidHandle = 0xC0000003;
inline constexpr Mp3Ssc kSscIoGeneric = 0x80010001;
inline constexpr Mp3Ssc kSscIoOpenFailed = 0x80010002;
inline constexpr Mp3Ssc kSscIoCloseFailed = 0x80010003;
inline constexpr Mp3Ssc kSscIoReadError = 0x80010004;
inline constexpr Mp3Ssc kSscCrcError = 0x41010001;  // also: first frame after skipped bits
inline constexpr Mp3Ssc kSscNoMainData = 0x41010002;
inline constexpr Mp3Ssc kSscDecoderGeneric = 0xC1010001;
inline constexpr Mp3Ssc kSscWrongLayer = 0xC1010002;
inline constexpr Mp3Ssc kSscBufferTooSmall = 0xC1010003;
inline constexpr Mp3Ssc kSscSyncSearched = 0x81010001;
inline constexpr Mp3Ssc kSscSyncLost = 0x81010002;
inline constexpr Mp3Ssc kSscSyncNeedData = 0x81010003;
inline constexpr Mp3Ssc kSscSyncEof = 0x81010004;

inline constexpr bool Mp3SscSucceeded(Mp3Ssc code) { return (code >> 30) <= 1; }

// The text of a code, "(Mp3Ssc) unknown SSC" for codes outside the table.
const char* Mp3SscText(Mp3Ssc code);

}  // namespace engine::mp3

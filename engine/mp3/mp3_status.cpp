/*
 * Maps a status code to a fixed text by a linear search over a static table; codes not in the
 * table get a fallback text. The returned pointers are string literals, so they stay valid for the
 * whole program and are never freed.
 */
#include "engine/mp3/mp3_status.h"

namespace engine::mp3 {

const char* Mp3SscText(Mp3Ssc code) {
  struct Entry {
    Mp3Ssc code;
    const char* text;
  };
  // One entry for each of the 17 codes the header defines.
  static const Entry kTexts[] = {
      {kSscOk, "(Mp3Ssc) success: no error"},
      {kSscInvalidParameter, "(Mp3Ssc) error: at least one parameter is wrong"},
      {kSscOutOfMemory, "(Mp3Ssc) error: not enough memory"},
      {kSscInvalidHandle, "(Mp3Ssc) error: invalid handle"},
      {kSscIoGeneric, "(Mp3Ssc) error: I/O - generic error"},
      {kSscIoOpenFailed, "(Mp3Ssc) error: I/O - open failed"},
      {kSscIoCloseFailed, "(Mp3Ssc) error: I/O - close failed"},
      {kSscIoReadError, "(Mp3Ssc) error: I/O - read error"},
      {kSscCrcError, "(Mp3Ssc) info: Decoder - CRC error"},
      {kSscNoMainData, "(Mp3Ssc) info: Decoder - not enough main data present"},
      {kSscDecoderGeneric, "(Mp3Ssc) error: Decoder - generic error"},
      {kSscWrongLayer, "(Mp3Ssc) error: Decoder - wrong MPEG layer"},
      {kSscBufferTooSmall, "(Mp3Ssc) error: Decoder - buffer is too small"},
      {kSscSyncSearched, "(Mp3Ssc) warning: Decoder - sync searched"},
      {kSscSyncLost, "(Mp3Ssc) warning: Decoder - sync lost"},
      {kSscSyncNeedData, "(Mp3Ssc) warning: Decoder - sync need data"},
      {kSscSyncEof, "(Mp3Ssc) warning: Decoder - sync eof"},
  };
  for (const Entry& e : kTexts)
    if (e.code == code) return e.text;
  // Any other value gets this text, even one whose top two bits form a valid severity.
  return "(Mp3Ssc) unknown SSC";
}

}  // namespace engine::mp3

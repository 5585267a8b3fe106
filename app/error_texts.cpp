/*
 * Maps engine, network, download and track-file error codes to message string ids by a linear
 * search of one fixed table; a code absent from the table yields 0.
 */
#include "app/error_texts.h"

#include <algorithm>
#include <iterator>

#include "app/player_errors.h"
#include "engine/engine_errors.h"
#include "media/track_file_source.h"
#include "net/download_errors.h"
#include "resources/download_ids.h"
#include "resources/player_string_ids.h"

namespace app {

namespace {

struct ErrorText {
  int code;
  unsigned stringId;
};

// The codes come from several namespaces in one table, and the search stops at the first match, so
// a later entry whose code equals an earlier one is never reached.
constexpr ErrorText kErrorTexts[] = {
    {kErrRecording, IDS_ERR_DOWNLOAD_WHILE_RECORDING},
    {net::kErrFrontEnd, IDS_ERR_HTTP_PROXY},
    {engine::kErrDecoderFailed, IDS_ERR_UNKNOWN_FORMAT},
    {media::kErrTrackMaster, IDS_ERR_MASTER_FILE},
    {engine::kErrWaveOpenFailed, IDS_ERR_AUDIO_DEVICE},
    {net::kErrObsoletePlayer, IDS_ERR_OBSOLETE_PLAYER},
    {net::kErrNetwork, IDS_ERR_SERVER_19},
    {net::kErrAbortedByClient, IDS_ERR_SERVER_18},
    {net::kErrInvalidImageId, IDS_ERR_SERVER_15},
    {net::kErrCannotHandle, IDS_ERR_SERVER_13},
    {net::kErrBadMediaName, IDS_ERR_SERVER_12},
    {net::kErrBadMediaFile, IDS_ERR_SERVER_11},
    {net::kErrAlreadyConnected, IDS_ERR_SERVER_10},
    {net::kErrAccessDenied, IDS_ERR_SERVER_9},
    {net::kErrInvalidRequest, IDS_ERR_SERVER_8},
    {net::kErrInternalServer, IDS_ERR_SERVER_7},
    {net::kErrInvalidVoucher, IDS_ERR_SERVER_6},
    {net::kErrServiceUnavailable, IDS_ERR_SERVER_5},
    {net::kErrMediaNotFound, IDS_ERR_SERVER_4},
    {net::kErrInvalidMediaId, IDS_ERR_SERVER_3},
    {net::kErrServerCannotTalk, IDS_ERR_SERVER_2},
    {net::kErrDownloadCanceled, IDS_ERR_DOWNLOAD_CANCELED},
    {net::kErrRateExceeded, IDS_ERR_BANDWIDTH},
    {net::kErrDownloadRunning, IDS_ERR_DOWNLOAD_RUNNING},
    // A download's file that took no more bytes is told as the space check before it tells it.
    {net::kErrDownloadWrite, IDS_NOT_ENOUGH_SPACE},
    {media::kErrTrackVersion, IDS_ERR_FILE_VERSION},
    {media::kErrTrackNoAudio, IDS_ERR_NO_AUDIO},
    {net::kErrSocket, IDS_ERR_SOCKET},
    {engine::kErrInvalidFile, IDS_ERR_INVALID_FILE_TYPE},
    {engine::kErrFileOpenFailed, IDS_ERR_FILE_OPEN},
    {engine::kErrOutOfMemory, IDS_ERR_OUT_OF_MEMORY},
};

}  // namespace

unsigned ErrorTextId(int code) {
  // A plain scan from the first of the 31 entries; no sorting or uniqueness is assumed.
  const auto* found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts), [code](const ErrorText& e) { return e.code == code; });
  // The end iterator means no entry matched, e.g. a code left out of the table, and 0 is returned
  // in its place.
  return found == std::end(kErrorTexts) ? 0 : found->stringId;
}

}  // namespace app

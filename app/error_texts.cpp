#include "app/error_texts.h"

#include <algorithm>
#include <iterator>

#include "resources/player_string_ids.h"

namespace app {

namespace {

struct ErrorText {
  int code;
  unsigned stringId;
};

constexpr ErrorText kErrorTexts[] = {
    {-70, IDS_ERR_DOWNLOAD_WHILE_RECORDING}, {-69, IDS_ERR_HTTP_PROXY},
    {-68, IDS_ERR_UNKNOWN_FORMAT},           {-55, IDS_ERR_MASTER_FILE},
    {-51, IDS_ERR_AUDIO_DEVICE},             {-50, IDS_ERR_OBSOLETE_PLAYER},
    {-49, IDS_ERR_SERVER_19},                {-48, IDS_ERR_SERVER_18},
    {-47, IDS_ERR_SERVER_15},                {-46, IDS_ERR_SERVER_13},
    {-45, IDS_ERR_SERVER_12},                {-44, IDS_ERR_SERVER_11},
    {-43, IDS_ERR_SERVER_10},                {-42, IDS_ERR_SERVER_9},
    {-41, IDS_ERR_SERVER_8},                 {-40, IDS_ERR_SERVER_7},
    {-39, IDS_ERR_SERVER_6},                 {-38, IDS_ERR_SERVER_5},
    {-37, IDS_ERR_SERVER_4},                 {-36, IDS_ERR_SERVER_3},
    {-35, IDS_ERR_SERVER_2},                 {-34, IDS_ERR_DOWNLOAD_CANCELED},
    {-33, IDS_ERR_BANDWIDTH},                {-31, IDS_ERR_DOWNLOAD_RUNNING},
    {-29, IDS_ERR_FILE_VERSION},             {-24, IDS_ERR_NO_AUDIO},
    {-14, IDS_ERR_SOCKET},                   {-7, IDS_ERR_INVALID_FILE_TYPE},
    {-6, IDS_ERR_FILE_OPEN},                 {-4, IDS_ERR_OUT_OF_MEMORY},
};

}  // namespace

unsigned ErrorTextId(int code) {
  const auto* found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts), [code](const ErrorText& e) { return e.code == code; });
  return found == std::end(kErrorTexts) ? 0 : found->stringId;
}

}  // namespace app

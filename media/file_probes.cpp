#include "media/file_probes.h"

#include <strings.h>

#include "engine/engine_errors.h"
#include "media/song_list.h"
#include "media/track_file_source.h"

namespace media {

bool IsPartialDownloadOf(const std::string& path, const std::string* locator) {
  CTrackFileSource reader(nullptr);
  const int result = reader.Open(path, 0);
  if (result != engine::kEngineOk && result != kErrTrackPartial) return false;
  std::string text;
  reader.GetResumeInfo(&text, nullptr, nullptr, nullptr);
  if (text.empty()) return false;
  return locator == nullptr || strcasecmp(text.c_str(), locator->c_str()) == 0;
}

int ClassifyFile(const std::string& path) {
  CSongList list;
  if (list.Load(path) == 0) return kFileSongList;
  return IsPartialDownloadOf(path) ? kFilePartialDownload : kFileOther;
}

}  // namespace media

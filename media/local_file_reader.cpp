#include "media/local_file_reader.h"

#include <strings.h>

#include <string>

#include "media/mp3_file_source.h"
#include "media/track_file_source.h"
#include "media/wav_reader.h"

namespace media {
namespace {

bool EndsWith(std::string_view path, std::string_view extension) {
  return path.size() >= extension.size() &&
         strncasecmp(path.data() + path.size() - extension.size(), extension.data(), extension.size()) == 0;
}

}  // namespace

LocalFileKind LocalFileKindOf(std::string_view path) {
  if (EndsWith(path, ".mp3")) return LocalFileKind::kMp3;
  if (EndsWith(path, ".wav")) return LocalFileKind::kWav;
  return LocalFileKind::kTrack;
}

std::unique_ptr<engine::CFileSource> MakeLocalFileReader(LocalFileKind kind) {
  switch (kind) {
    case LocalFileKind::kMp3:
      return std::make_unique<CMp3FileSource>(nullptr);
    case LocalFileKind::kWav:
      return std::make_unique<CWavReader>(nullptr);
    case LocalFileKind::kTrack:
      break;
  }
  return std::make_unique<CTrackFileSource>(nullptr);
}

}  // namespace media

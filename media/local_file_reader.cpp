/*
 * Maps a path's extension, compared without letter case, to a reader kind, then makes an unowned
 * reader for that kind.
 */
#include "media/local_file_reader.h"

#include <string>

#include "media/mp3_file_source.h"
#include "media/track_file_source.h"
#include "media/wav_reader.h"
#include "platform/ascii_case.h"

namespace media {

LocalFileKind LocalFileKindOf(std::string_view path) {
  if (platform::EndsWithIgnoringAsciiCase(path, ".mp3")) return LocalFileKind::kMp3;
  if (platform::EndsWithIgnoringAsciiCase(path, ".wav")) return LocalFileKind::kWav;
  return LocalFileKind::kTrack;
}

std::unique_ptr<engine::CFileSource> MakeLocalFileReader(LocalFileKind kind) {
  switch (kind) {
    case LocalFileKind::kMp3:
      return std::make_unique<CMp3FileSource>(nullptr);
    case LocalFileKind::kWav:
      return std::make_unique<CWavReader>(nullptr);
    case LocalFileKind::kTrack:
      // kTrack and any unlisted value fall through to the track file reader below.
      break;
  }
  return std::make_unique<CTrackFileSource>(nullptr);
}

}  // namespace media

#pragma once
// What a local song-list entry takes from its file: the texts and duration that the file's
// reader gives (by the path's last four characters: ".MP3" the MP3 source, ".WAV" the WAV
// reader, anything else the track file reader), with the "unknown" texts in place of missing
// ones, and for version-4 lists the label of the disk that holds it ("Volume Name Unknown" when
// it has none).
#include <cstdint>
#include <string>

namespace media {

struct LocalFileTexts {
  std::string title;
  std::string artist;
  std::string album;
  int32_t durationMs = 0;
  std::string genre;
  std::string volumeName;
  std::string extra;
};

// False when the file cannot be opened by its reader or is not a regular file (a FIFO is never
// waited for).
bool ReadLocalFileTexts(const std::string& path, int listVersion, LocalFileTexts& texts);

}  // namespace media

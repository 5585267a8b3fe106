#pragma once
// The reader of a local track, chosen by the file name's extension in any letter case: ".mp3"
// the MP3 file source, ".wav" the WAV reader, anything else the track file reader. On Linux
// "song.mp3" is as common as "SONG.MP3".
#include <memory>
#include <string_view>

#include "engine/file_source.h"

namespace media {

enum class LocalFileKind { kTrack, kMp3, kWav };

LocalFileKind LocalFileKindOf(std::string_view path);
// A reader with no owner, not opened yet.
std::unique_ptr<engine::CFileSource> MakeLocalFileReader(LocalFileKind kind);

}  // namespace media

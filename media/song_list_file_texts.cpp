#include "media/song_list_file_texts.h"

namespace media {

// The readers of track files and MP3 files are not part of the media library yet, so no local
// file can be read into an entry; callers treat the file as unreadable and keep what they had.
bool ReadLocalFileTexts(const std::string&, int, LocalFileTexts&) { return false; }

}  // namespace media

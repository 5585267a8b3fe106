#include "media/mp3_file_scanner.h"

namespace media {

// No run of data frames is recognised yet: the audio runs up to the trailers.
bool CMp3FileScanner::FindDataFrames() { return false; }

}  // namespace media

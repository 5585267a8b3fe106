#include "media/mp3_file_scanner.h"

namespace media {

// The search for data frames stays behind a leading ID3v2 tag, as the audio range does: a
// byte-order mark inside the tag can look like a frame header. The run ends the audio, so it
// starts no earlier than the first frame.
bool CMp3FileScanner::FindDataFrames() {
  uint32_t firstDataFrame = 0;
  if (!m_file ||
      !m_dataFrames.Find(*m_file, m_info.id3v2Bytes, m_info.firstFrameOffset, m_info.audioEnd, &firstDataFrame))
    return false;
  m_info.audioEnd = firstDataFrame;
  return true;
}

}  // namespace media

#pragma once
// The run of data frames that may end the audio of an MP3 file: found by walking back from the
// audio end, counted and unpacked into the data-frame payload. The MP3 file scanner keeps one
// and answers FindDataFrames, ComputePayloadBits and ReadPayload through it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/file_io.h"
#include "media/mp3_embedded_frame.h"

namespace media {

inline constexpr char kDataFrameTagName[] = "VQD";

class CMp3DataFrameRun {
 public:
  // Looks for data frames that end at audioEnd, searching no lower than floor (the end of a
  // leading ID3v2 tag, whose bytes may look like frame headers). The run is the tail of the
  // audio: no data frame starts in front of audioStart, the first frame. On success the first
  // data frame's offset is the new audio end.
  bool Find(foundation::CFileIO& file, uint64_t floor, uint32_t audioStart, uint32_t audioEnd,
            uint32_t* firstDataFrame);
  bool HasFrames() const { return !m_frames.empty(); }
  size_t GetFrameCount() const { return m_frames.size(); }
  // The payload bits each frame holds, as running sums in file order.
  bool ComputePayloadBits(foundation::CFileIO& file);
  // All frames' payload bits together (computed when needed); 0 without data frames.
  uint64_t GetPayloadBits(foundation::CFileIO& file);
  // size payload bytes from byte start into buffer, zero-filled past what the frames hold. False
  // without data frames, with an unbuildable template or a start past the payload.
  bool ReadPayload(foundation::CFileIO& file, uint32_t start, uint32_t size, uint8_t* buffer);

 private:
  struct Frame {
    uint32_t offset;
    uint64_t runningBits;
  };
  bool BuildTemplate(foundation::CFileIO& file, CMp3EmbeddedFrame& frame) const;

  std::vector<Frame> m_frames;  // in file order once the walk ends
  bool m_countsValid = false;
};

}  // namespace media

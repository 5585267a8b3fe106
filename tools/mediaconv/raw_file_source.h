#pragma once
// A source element over a raw codec file that the decoder reads as it stands (A/52 sync frames,
// say): the whole file is the data, read a chunk at a time as the decoder asks for it, so a long
// stream never sits in memory at once. It answers the song-file questions from the format it
// was given.
//
// Threads: as the file source.
#include "engine/file_source.h"
#include "engine/media_format.h"

namespace mediaconv {

class CRawFileSource : public engine::CFileSource {
 public:
  CRawFileSource(engine::CMediaObject* owner, const engine::CMediaFormat& format);

  // The data is the whole file; kErrInvalidFile when its size does not fit the source's
  // 32-bit positions.
  int ReadHeader() override;
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  int GetCodecConfig(const uint8_t** config, size_t* length) override;

 private:
  const engine::CMediaFormat m_format;
};

}  // namespace mediaconv

#pragma once
// CWavReader: the file source of RIFF WAVE files. Open reads the header: the "fmt " record and
// where the "data" chunk lies; the samples are always handed on as linear PCM (the format tag
// is not looked at). A header that is not usable (no "fmt " or "data", a format record too
// short, no channels or rate, samples other than 8 or 16 bits, data past the end of the file)
// makes Open answer kErrInvalidFile.
//
// Threads: as the file source.
#include <cstdint>

#include "engine/file_source.h"
#include "media/wave_format.h"

namespace media {

class CWavReader : public engine::CFileSource {
 public:
  explicit CWavReader(engine::CMediaObject* owner) : CFileSource(owner) {}
  ~CWavReader() override;

  int ReadHeader() override;
  // Current byte position in ms.
  int GetTimePosition() override;
  // Rate (effective and requested), channels, bytes per sample and codec type 1.
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  int GetDuration() override;
  // Moves the start to whole sample frames at ms; returns ms.
  int SeekTo(uint32_t ms) override;

  const WaveFormatRecord& GetFormatBlock() const { return m_format; }
  uint32_t GetDataOffset() const { return m_dataOffset; }

 private:
  // Finds the chunk `id` between the file position and `limit`; leaves the file behind its head.
  bool FindChunk(const char* id, uint64_t limit, uint32_t* size);
  bool ReadExactly(void* buffer, size_t n);

  WaveFormatRecord m_format;
};

}  // namespace media

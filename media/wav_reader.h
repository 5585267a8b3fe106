#pragma once
// CWavReader: the file source of RIFF WAVE files. Open reads the header: the "fmt " record and
// where the "data" chunk lies; the samples are handed on as linear PCM. Only what it can play
// as such is accepted: PCM (format tag 1, or the extensible format with the PCM sub-format) of
// 8 or 16 bits, 1 to 8 channels, 1000 to 192000 Hz. Anything else, and a header that is not
// usable (no "fmt " or "data", a format record too short), makes Open answer kErrInvalidFile;
// the reason is reported to the owner as text (ReportText) and kept for GetHeaderProblem. A
// "data" chunk that claims more bytes than the file holds is played as far as the file goes.
//
// Threads: as the file source.
#include <cstdint>
#include <string>

#include "engine/file_source.h"
#include "media/wave_format.h"

namespace media {

class CWavReader : public engine::CFileSource {
 public:
  // Its opens read only the file's first page: the header chunks lie there, and the samples are
  // read in whole blocks as they are played.
  explicit CWavReader(engine::CMediaObject* owner) : CFileSource(owner) { SetOpeningReadSize(kHeaderPage); }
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
  // Why the last Open refused the header; empty when it did not.
  const std::string& GetHeaderProblem() const { return m_headerProblem; }

 private:
  // Finds the chunk `id` between the file position and `limit`; leaves the file behind its head.
  bool FindChunk(const char* id, uint64_t limit, uint32_t* size);
  bool ReadExactly(void* buffer, size_t n);
  // Checks the format record read from the first `length` bytes of the "fmt " chunk and fills in
  // block align and byte rate; kErrInvalidFile for what cannot be played.
  int CheckFormat(const uint8_t* chunk, uint32_t length);
  // Keeps and reports the problem; kErrInvalidFile.
  int Refuse(const std::string& problem);

  WaveFormatRecord m_format;
  std::string m_headerProblem;
};

}  // namespace media

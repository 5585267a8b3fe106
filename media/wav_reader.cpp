#include "media/wav_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/media_format.h"

namespace media {

namespace {
constexpr uint32_t kChunkHead = 8;
}

CWavReader::~CWavReader() { Close(); }

bool CWavReader::ReadExactly(void* buffer, size_t n) {
  size_t got = 0;
  return m_file->Read(buffer, n, &got) == foundation::CFileIO::kOk && got == n;
}

bool CWavReader::FindChunk(const char* id, uint64_t limit, uint32_t* size) {
  for (;;) {
    const int64_t at = m_file->Tell();
    if (at < 0 || static_cast<uint64_t>(at) + kChunkHead > limit) return false;
    uint8_t head[kChunkHead];
    if (!ReadExactly(head, sizeof head)) return false;
    *size = ReadLe32(head + 4);
    if (std::memcmp(head, id, 4) == 0) return true;
    // Chunks are padded to an even length.
    const uint64_t next = static_cast<uint64_t>(at) + kChunkHead + *size + (*size & 1);
    if (next > limit || m_file->Seek(static_cast<int64_t>(next), SEEK_SET) != foundation::CFileIO::kOk) return false;
  }
}

int CWavReader::ReadHeader() {
  m_format = WaveFormatRecord();
  m_songFileCount = 0;
  if (!m_file || m_file->Seek(0, SEEK_END) != foundation::CFileIO::kOk) return engine::kErrInvalidFile;
  const int64_t fileSize = m_file->Tell();
  if (fileSize < 0 || m_file->Seek(0, SEEK_SET) != foundation::CFileIO::kOk) return engine::kErrInvalidFile;

  uint8_t riff[12];
  if (!ReadExactly(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return engine::kErrInvalidFile;
  // Chunks end at the RIFF length or the end of the file, whichever comes first.
  const uint64_t limit = std::min<uint64_t>(uint64_t{ReadLe32(riff + 4)} + 8, static_cast<uint64_t>(fileSize));

  uint32_t size = 0;
  if (!FindChunk("fmt ", limit, &size) || size < 16) return engine::kErrInvalidFile;
  const int64_t fmtStart = m_file->Tell();
  uint8_t record[WaveFormatRecord::kSize];
  const uint32_t take = std::min(size, WaveFormatRecord::kSize);
  if (!ReadExactly(record, take)) return engine::kErrInvalidFile;
  m_format.Read(record, take);
  const uint64_t fmtEnd = static_cast<uint64_t>(fmtStart) + size + (size & 1);
  if (fmtEnd > limit || m_file->Seek(static_cast<int64_t>(fmtEnd), SEEK_SET) != foundation::CFileIO::kOk)
    return engine::kErrInvalidFile;

  const uint32_t bytesPerSample = m_format.bitsPerSample / 8;
  if (m_format.channels == 0 || m_format.samplesPerSec == 0 || (m_format.bitsPerSample != 8 && m_format.bitsPerSample != 16))
    return engine::kErrInvalidFile;
  // Block align and byte rate follow from the shape; files that state them wrongly still play.
  m_format.blockAlign = static_cast<uint16_t>(m_format.channels * bytesPerSample);
  m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;

  if (!FindChunk("data", limit, &size)) return engine::kErrInvalidFile;
  const int64_t dataStart = m_file->Tell();
  if (dataStart < 0 || static_cast<uint64_t>(dataStart) + size > static_cast<uint64_t>(fileSize))
    return engine::kErrInvalidFile;
  m_dataOffset = static_cast<uint32_t>(dataStart);
  // Whole sample frames only.
  m_dataLength = size - size % m_format.blockAlign;
  m_songFileCount = 1;
  return engine::kEngineOk;
}

int CWavReader::GetTimePosition() {
  return static_cast<int>(std::min<uint32_t>(WaveBytesToMs(m_position.load(), m_format.avgBytesPerSec), INT32_MAX));
}

int CWavReader::GetSongFileInfo(int, engine::CMediaFormat* format) {
  format->SetEffectiveRate(m_format.samplesPerSec);
  format->SetEncodedSampleRate(m_format.samplesPerSec);
  format->SetBytesPerSample(m_format.bitsPerSample / 8u);
  format->SetChannels(m_format.channels);
  format->SetCodecType(engine::kCodecLinearPcm);
  return engine::kEngineOk;
}

int CWavReader::GetDuration() {
  return static_cast<int>(std::min<uint32_t>(WaveBytesToMs(m_dataLength, m_format.avgBytesPerSec), INT32_MAX));
}

int CWavReader::SeekTo(uint32_t ms) {
  uint64_t bytes = uint64_t{ms} * m_format.avgBytesPerSec / 1000;
  if (m_format.blockAlign != 0) bytes -= bytes % m_format.blockAlign;
  SetStartPosition(static_cast<uint32_t>(std::min<uint64_t>(bytes, m_dataLength)));
  return static_cast<int>(std::min<uint32_t>(ms, INT32_MAX));
}

}  // namespace media

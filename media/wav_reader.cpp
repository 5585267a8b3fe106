#include "media/wav_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/engine_errors.h"
#include "engine/media_format.h"

namespace media {

namespace {
constexpr uint32_t kChunkHead = 8;
}  // namespace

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

namespace {

// What this player plays: PCM of 8 or 16 bits, 1 to 8 channels, 1000 to 192000 Hz. Anything
// else would be played as noise (companded or compressed samples taken for PCM), or makes
// buffers sized from the rate or the frame size absurd.
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kMaxChannels = 8;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;
// The extensible record: the 18 bytes, valid bits, channel mask, then the sub-format GUID.
constexpr uint32_t kExtensibleSize = 40;
constexpr uint32_t kSubFormatAt = 24;
// The sub-format of extensible PCM: the PCM tag in the first two bytes of the base GUID.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

int CWavReader::Refuse(const std::string& problem) {
  m_headerProblem = problem;
  m_songFileCount = 0;
  ReportText(problem, engine::StatusKind::kBusy);
  return engine::kErrInvalidFile;
}

int CWavReader::CheckFormat(const uint8_t* chunk, uint32_t length) {
  const WaveFormatRecord& f = m_format;
  if (f.formatTag == kTagExtensible) {
    if (length < kExtensibleSize || std::memcmp(chunk + kSubFormatAt, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
      return Refuse("extensible WAV format whose samples are not PCM: only PCM WAV files are played");
  } else if (f.formatTag != kTagPcm) {
    return Refuse("WAV format tag " + std::to_string(f.formatTag) + " is not PCM (tag 1): only PCM WAV files are played");
  }
  if (f.channels == 0 || f.channels > kMaxChannels)
    return Refuse(std::to_string(f.channels) + " channels: WAV files of 1 to 8 channels are played");
  if (f.samplesPerSec < kMinRate || f.samplesPerSec > kMaxRate)
    return Refuse("sample rate " + std::to_string(f.samplesPerSec) + " Hz: WAV files of 1000 to 192000 Hz are played");
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
    return Refuse(std::to_string(f.bitsPerSample) + "-bit samples: WAV files of 8 or 16 bits are played");
  // Block align and byte rate follow from the shape (files that state them wrongly still
  // play), computed wide and refused when they do not fit the header's fields.
  const uint64_t blockAlign = uint64_t{f.channels} * (f.bitsPerSample / 8u);
  const uint64_t bytesPerSecond = blockAlign * f.samplesPerSec;
  if (blockAlign == 0 || blockAlign > UINT16_MAX || bytesPerSecond > UINT32_MAX)
    return Refuse("sample frames of this WAV format do not fit its header");
  m_format.blockAlign = static_cast<uint16_t>(blockAlign);
  m_format.avgBytesPerSec = static_cast<uint32_t>(bytesPerSecond);
  return engine::kEngineOk;
}

int CWavReader::ReadHeader() {
  m_format = WaveFormatRecord();
  m_songFileCount = 0;
  m_headerProblem.clear();
  if (!m_file || m_file->Seek(0, SEEK_END) != foundation::CFileIO::kOk) return Refuse("the file cannot be read");
  const int64_t fileSize = m_file->Tell();
  if (fileSize < 0 || m_file->Seek(0, SEEK_SET) != foundation::CFileIO::kOk) return Refuse("the file cannot be read");

  uint8_t riff[12];
  if (!ReadExactly(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return Refuse("not a RIFF WAVE file");
  // Chunks end at the RIFF length or the end of the file, whichever comes first. A length of 0
  // was never filled in (the writer stopped before it went back): the chunks run to the end.
  const uint32_t riffLength = ReadLe32(riff + 4);
  const uint64_t limit = riffLength == 0 ? static_cast<uint64_t>(fileSize)
                                         : std::min<uint64_t>(uint64_t{riffLength} + 8, static_cast<uint64_t>(fileSize));

  uint32_t size = 0;
  if (!FindChunk("fmt ", limit, &size) || size < 16) return Refuse("no usable \"fmt \" chunk");
  const int64_t fmtStart = m_file->Tell();
  uint8_t chunk[kExtensibleSize];
  const uint32_t take = std::min<uint32_t>(size, sizeof chunk);
  if (!ReadExactly(chunk, take)) return Refuse("the \"fmt \" chunk is cut short");
  m_format.Read(chunk, take);
  const uint64_t fmtEnd = static_cast<uint64_t>(fmtStart) + size + (size & 1);
  if (fmtEnd > limit || m_file->Seek(static_cast<int64_t>(fmtEnd), SEEK_SET) != foundation::CFileIO::kOk)
    return Refuse("the \"fmt \" chunk is cut short");
  const int formatResult = CheckFormat(chunk, take);
  if (formatResult != engine::kEngineOk) return formatResult;

  if (!FindChunk("data", limit, &size)) return Refuse("no \"data\" chunk");
  const int64_t dataStart = m_file->Tell();
  // Offsets are 32-bit: samples that start past 4 GiB cannot be reached.
  if (dataStart < 0 || dataStart > fileSize || dataStart > int64_t{UINT32_MAX})
    return Refuse("the \"data\" chunk lies where it cannot be read");
  m_dataOffset = static_cast<uint32_t>(dataStart);
  // A recorder that stopped before it filled in its sizes leaves the "data" size 0 and a RIFF
  // length that ends before the samples (0, or that of the empty file it began): the samples run
  // to the end of the file. An empty "data" chunk that the RIFF length counts stays empty.
  if (size == 0 && (riffLength == 0 || uint64_t{riffLength} + 8 <= static_cast<uint64_t>(dataStart))) size = UINT32_MAX;
  // A writer that could not go back to fill in the size (into a pipe: 0xFFFFFFFF), or a file cut
  // short, claims more than there is: the samples are those the file holds, in whole frames.
  const uint32_t held = static_cast<uint32_t>(std::min<uint64_t>(size, static_cast<uint64_t>(fileSize - dataStart)));
  m_dataLength = held - held % m_format.blockAlign;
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

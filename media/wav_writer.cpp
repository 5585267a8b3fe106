/*
 * Stores PCM as a RIFF WAVE file. SetFormat fills the format record. WriteHeader runs when the
 * file opens and again when it closes, each time with the byte count reached. A stop flag gates
 * draining, so Pause halts writing and the next Prepare resumes it.
 */
#include "media/wav_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_errors.h"
#include "engine/media_format.h"

namespace media {

CWavWriter::~CWavWriter() { Close(); }

int CWavWriter::SetFormat(const engine::CMediaFormat& format) {
  m_format.formatTag = 1;
  m_format.samplesPerSec = format.GetSampleRate();
  m_format.channels = static_cast<uint16_t>(format.GetChannels());
  m_format.bitsPerSample = static_cast<uint16_t>(8 * format.GetBytesPerSample());
  m_format.blockAlign = static_cast<uint16_t>(format.GetChannels() * format.GetBytesPerSample());
  // blockAlign times rate: for CD audio, 4 × 44100 = 176400 bytes per second.
  m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;
  m_format.extraSize = 0;
  return engine::kEngineOk;
}

int CWavWriter::Prepare() {
  if (m_prepared) {
    // A paused writer resumes where it stopped.
    if (m_stop.exchange(false)) OnDataAvailable();
    return engine::kEngineOk;
  }
  m_stop = false;
  return CFileSink::Prepare();
}

int CWavWriter::Pause() {
  m_stop = true;
  return engine::kEngineOk;
}

int CWavWriter::Stop() {
  // Unlike Pause, this clears m_prepared, so the next Prepare runs CFileSink::Prepare again and
  // does not just resume.
  m_prepared = false;
  m_stop = true;
  return engine::kEngineOk;
}

int CWavWriter::GetTimePosition() {
  return static_cast<int>(std::min<uint32_t>(WaveBytesToMs(m_position.load(), m_format.avgBytesPerSec), INT32_MAX));
}

void CWavWriter::Drain() {
  if (!m_stop) CFileSink::Drain();
}

int CWavWriter::WriteHeader() {
  if (!m_file || !m_file->IsOpen()) return engine::kErrMissing;
  // A RIFF length cannot exceed 32 bits; a longer stream keeps the largest lengths that fit.
  const uint32_t dataLength = std::min<uint32_t>(m_position.load(), UINT32_MAX - 38);
  uint8_t header[kHeaderSize];
  std::memcpy(header, "RIFF", 4);
  WriteLe32(header + 4, dataLength + 38);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  WriteLe32(header + 16, WaveFormatRecord::kSize);
  m_format.Write(header + 20);
  std::memcpy(header + 38, "data", 4);
  WriteLe32(header + 42, dataLength);
  size_t written = 0;
  const int64_t end = m_file->Tell();
  if (m_file->Seek(0, SEEK_SET) != foundation::CFileIO::kOk ||
      m_file->Write(header, sizeof header, &written) != foundation::CFileIO::kOk || written != sizeof header)
    return engine::kErrFileOpenFailed;
  m_dataOffset = kHeaderSize;
  // Back behind the data, so that a header rewritten in mid-stream never moves the drain.
  if (end > static_cast<int64_t>(kHeaderSize)) m_file->Seek(end, SEEK_SET);
  return engine::kEngineOk;
}

}  // namespace media

#include "media/mp3_file_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "platform/ansi_text.h"

namespace media {

namespace {

void PutBe32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// How many bytes of text fit in limit without cutting a character of the code page.
size_t WholeCharacters(const std::string& text, size_t limit) { return platform::AnsiCutLength(text, limit); }

}  // namespace

namespace {

// The table's points before its last: one every 200 ms, or one for a stream under a second.
uint64_t TimedPoints(uint32_t seconds) { return seconds == 0 ? 1 : uint64_t{seconds} * 5; }

}  // namespace

uint32_t Mp3SeekPointCount(uint32_t seconds) { return static_cast<uint32_t>(TimedPoints(seconds) + 2); }

std::vector<Mp3SeekPoint> BuildMp3SeekTable(uint32_t first, uint32_t dataLength, uint32_t seconds, uint32_t bitRate) {
  std::vector<Mp3SeekPoint> table;
  const uint64_t n = TimedPoints(seconds);
  // Each point lies as many bytes on as its time takes at the bit rate: spread over the whole
  // data, the points of a stream that lasts a fraction of a second past its whole seconds would
  // run ahead of their times.
  const uint64_t step = dataLength / n;
  const uint64_t dt = uint64_t{seconds} * 1000 / n;
  try {
    table.reserve(static_cast<size_t>(n + 2));
  } catch (const std::bad_alloc&) {
    return table;  // no seek table: seeks start from the beginning
  }
  // Point i lies i·dt·bitRate/8000 bytes on, rounded down: whole bytes and the remainder are
  // carried from point to point rather than divided out for each.
  const uint64_t perPoint = dt * bitRate;
  const uint64_t wholeBytes = perPoint / 8000, partBytes = perPoint % 8000;
  uint64_t byRate = 0, remainder = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    const uint64_t at = seconds == 0 || bitRate == 0 ? i * step : std::min<uint64_t>(byRate, dataLength);
    table.push_back({static_cast<uint32_t>(first + at), static_cast<uint32_t>(i * dt)});
    byRate += wholeBytes, remainder += partBytes;
    if (remainder >= 8000) ++byRate, remainder -= 8000;
  }
  table.push_back({first + dataLength, static_cast<uint32_t>(std::min<uint64_t>(uint64_t{seconds} * 1000, UINT32_MAX))});
  return table;
}

CMp3FileSource::~CMp3FileSource() { Close(); }

int CMp3FileSource::Open(const std::string& path, int flag) {
  const int result = CFileSource::Open(path, flag);
  // A file that did not open or is not MP3 stays closed.
  if (result != engine::kEngineOk) m_file.reset();
  return result;
}

int CMp3FileSource::Close() {
  CFileSource::Close();
  m_info = CMp3FileInfo();
  m_measure = Mp3StreamMeasure();
  m_record.reset();
  m_seekTable.clear();
  m_tags.clear();
  m_hasMarks = false;
  m_sealtoneRecord.reset();
  m_songFileCount = 0;
  m_dataOffset = 0;
  m_dataLength = 0;
  m_startPosition = 0;
  m_endPosition = 0;
  m_skipTime = 0;
  m_startTime = 0;
  return engine::kEngineOk;
}

bool CMp3FileSource::CountPlayableFrames(uint32_t* frames) {
  *frames = 0;
  return m_file && m_record && CountMp3Frames(*m_file, m_info, frames);
}

uint32_t CMp3FileSource::DurationSeconds() const {
  if (!m_record) return 0;
  // A variable bit rate stream lasts as long as its frames play.
  if (m_measure.vbr && m_measure.counted && m_info.firstHeader.sampleRate > 0)
    return static_cast<uint32_t>(m_measure.samples / static_cast<uint64_t>(m_info.firstHeader.sampleRate));
  if (m_measure.bitRate == 0) return 0;
  return static_cast<uint32_t>(uint64_t{m_record->dataLength} * 8 / m_measure.bitRate);
}

uint32_t CMp3FileSource::AverageFrameLength() const {
  const CMpegHeader& h = m_info.firstHeader;
  if (h.sampleRate <= 0) return 0;
  if (h.layer == 1) return static_cast<uint32_t>(uint64_t{12} * m_measure.bitRate / static_cast<uint32_t>(h.sampleRate) * 4);
  return static_cast<uint32_t>(uint64_t(h.SamplesPerFrame() / 8) * m_measure.bitRate / static_cast<uint32_t>(h.sampleRate));
}

int CMp3FileSource::ReadHeader() {
  CMp3FileScanner scanner(m_file.get());
  if (!scanner.GetInfo(m_info) || !m_info.found) return kErrNotMp3;
  MeasureMp3Stream(*m_file, m_info, &m_measure);

  const uint32_t first = m_info.firstFrameOffset;
  const uint32_t span = m_info.audioEnd > first ? m_info.audioEnd - first : 0;
  m_dataOffset = first;
  // The whole audio range is played; the stream's data length, from which its duration and
  // seek points follow, is one byte less.
  m_dataLength = span;
  m_record.reset(new (std::nothrow) SongFileRecord());
  if (!m_record) return engine::kErrDeviceCreateFailed;
  SongFileRecord& r = *m_record;
  r.codecType = static_cast<uint16_t>(engine::kCodecMp3);
  r.bitRate = std::max<uint32_t>(m_measure.bitRate / 1000, 1);
  r.dataLength = span > 0 ? span - 1 : 0;
  r.sampleRate = static_cast<uint32_t>(m_info.firstHeader.sampleRate);
  r.channels = m_info.firstHeader.channels;
  r.bytesPerSample = 2;
  r.seekCount = Mp3SeekPointCount(DurationSeconds());
  PutBe32(r.raw + kSongFileBitRateAt, r.bitRate);
  PutBe32(r.raw + kSongFileDataLengthAt, r.dataLength);
  PutBe32(r.raw + kSongFileSampleRateAt, r.sampleRate);
  r.raw[kSongFileChannelsAt] = r.channels;
  r.raw[kSongFileBytesPerSampleAt] = r.bytesPerSample;
  PutBe32(r.raw + kSongFileSeekCountAt, r.seekCount);

  if (m_info.hasId3v1) LoadTagTexts();
  m_hasMarks = m_info.hasDataFrames;
  if (m_hasMarks) CheckSealtoneMarks(scanner);
  m_songFileCount = 1;
  m_currentSongFile = 0;
  return engine::kEngineOk;
}

void CMp3FileSource::LoadTagTexts() {
  // ID3v1 texts are Latin-1 as Windows-1252 wrote it (or, from some taggers, UTF-8): under a
  // UTF-8 code page the former become UTF-8; a legacy code page takes the bytes as its own.
  // A UTF-8 text cut mid-character by its tagger would not be UTF-8 and be read as Latin-1.
  const CId3v1Tag& tag = m_info.id3v1;
  const auto text = [](const char* field) { return platform::StoredTextToAnsi(WithoutCutUtf8Tail(field)); };
  m_tags = {{kTextTitle, text(tag.title)},
            {kTextArtist, text(tag.artist)},
            {kTextAlbum, text(tag.album)},
            {kTextYear, text(tag.year)},
            {kTextComment, text(tag.comment)}};
}

int CMp3FileSource::GetSongFileInfo(int, engine::CMediaFormat* format) {
  if (!m_record) return engine::kErrMissing;
  if (format == nullptr) return engine::kEngineOk;
  format->SetBitrate(m_record->bitRate);
  format->SetSongFileValue(m_record->dataLength);
  format->SetSampleRate(m_record->sampleRate);
  format->SetChannels(m_record->channels);
  format->SetBytesPerSample(2);
  format->SetSongKind(engine::kSongKindEntire);
  format->SetExportFlag(1);
  format->SetEntryFlag(2);
  format->SetCodecType(engine::kCodecMp3);
  return engine::kEngineOk;
}

int CMp3FileSource::GetTextItem(int key, char* buffer, size_t size) {
  for (const TagText& tag : m_tags) {
    if (tag.key != key) continue;
    if (buffer == nullptr) return static_cast<int>(tag.text.size());
    if (size == 0) return 0;
    const size_t n = WholeCharacters(tag.text, size - 1);
    std::memcpy(buffer, tag.text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
  }
  return kErrMp3NoText;
}

int CMp3FileSource::GetDuration() {
  return static_cast<int>(std::min<uint64_t>(uint64_t{DurationSeconds()} * 1000, INT32_MAX));
}

const std::vector<Mp3SeekPoint>& CMp3FileSource::GetSeekTable() {
  if (!m_seekTable.empty() || !m_record) return m_seekTable;
  if (m_measure.vbr && m_measure.counted) m_seekTable = FrameSeekTable();
  if (m_seekTable.empty())
    m_seekTable = BuildMp3SeekTable(m_info.firstFrameOffset, m_record->dataLength, DurationSeconds(), m_measure.bitRate);
  return m_seekTable;
}

std::vector<Mp3SeekPoint> CMp3FileSource::FrameSeekTable() {
  const uint32_t seconds = DurationSeconds();
  const uint64_t rate = static_cast<uint64_t>(std::max(m_info.firstHeader.sampleRate, 0));
  const uint64_t perFrame = static_cast<uint64_t>(std::max(m_info.firstHeader.SamplesPerFrame(), 0));
  std::vector<uint32_t> offsets;
  if (seconds == 0 || rate == 0 || perFrame == 0 || !m_file ||
      !ListMp3FrameOffsets(*m_file, m_info, m_measure.hasVbrHeader, &offsets) || offsets.empty())
    return {};
  // As many points as the stream's record counts, each at the frame that plays at its time,
  // timed as that frame starts.
  const uint64_t n = Mp3SeekPointCount(seconds) - 2;
  const uint64_t dt = uint64_t{seconds} * 1000 / n;
  std::vector<Mp3SeekPoint> table;
  try {
    table.reserve(static_cast<size_t>(n + 2));
  } catch (const std::bad_alloc&) {
    return {};
  }
  // The first point is the range's start, as in the table by rate: a header frame in front of
  // the audio is played over from there.
  table.push_back({m_info.firstFrameOffset, 0});
  for (uint64_t i = 1; i <= n; ++i) {
    const uint64_t frame = std::min<uint64_t>(i * dt * rate / (1000 * perFrame), offsets.size() - 1);
    table.push_back({offsets[frame], static_cast<uint32_t>(std::min<uint64_t>(frame * perFrame * 1000 / rate, UINT32_MAX))});
  }
  table.push_back({m_info.firstFrameOffset + m_record->dataLength, static_cast<uint32_t>(std::min<uint64_t>(uint64_t{seconds} * 1000, UINT32_MAX))});
  return table;
}

int CMp3FileSource::SeekTo(uint32_t ms) {
  if (!m_record) return 0;
  const int result = static_cast<int>(std::min<uint32_t>(ms, INT32_MAX));
  m_startTime = ms;
  if (ms == 0 || GetSeekTable().empty()) {
    m_skipTime = 0;
    SetStartPosition(0);
    return result;
  }
  size_t chosen = m_seekTable.size() - 1;
  for (size_t i = 0; i < m_seekTable.size(); ++i) {
    if (ms < m_seekTable[i].timeMs) {
      chosen = i > 0 ? i - 1 : 0;
      break;
    }
  }
  m_skipTime = ms - m_seekTable[chosen].timeMs;
  uint32_t position = m_seekTable[chosen].offset - m_seekTable[0].offset;
  // The decoder syncs to the first frame behind the position and cannot play that one, whose
  // main data begins in the frames before it: one frame earlier, the frame it plays first is
  // the one at the point.
  if (position > 0) position -= std::min(position, AverageFrameLength());
  SetStartPosition(position);
  return result;
}

}  // namespace media

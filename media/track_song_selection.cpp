// Choosing, seeking and describing the song file a track plays.
#include <algorithm>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/big_endian.h"
#include "media/track_file_source.h"
#include "media/track_song_choice.h"

namespace media {

// Each extra record's head holds its type at 0, its payload length at 4 and the next record's
// chunk-relative offset at 8; an offset of 0 ends the chain. The floor makes each next record
// start at or after the end of the previous one, so a chain that loops back is refused.
bool CTrackFileSource::WalkExtraRecords(const SongFileRecord& record,
                                        const std::function<bool(uint32_t, uint16_t, uint32_t)>& visit) {
  const track_chunk_entry& entry = m_directory[static_cast<size_t>(record.directoryIndex)];
  uint64_t at = record.extraOffset;
  uint64_t floor = 0;
  while (at != 0) {
    uint8_t head[kExtraRecordHeadSize];
    // The head must lie inside the chunk before it is read. The sums are 64-bit, so a large offset
    // cannot wrap past the check.
    if (at < floor || at + kExtraRecordHeadSize > entry.length || !ReadAt(entry.offset + at, head, sizeof head))
      return false;
    const uint32_t payload = ReadBe32(head + 4);
    if (at + kExtraRecordHeadSize + payload > entry.length) return false;
    // A stop asked for by visit counts as success, not as a broken chain.
    if (!visit(static_cast<uint32_t>(at), ReadBe16(head), payload)) return true;
    floor = at + kExtraRecordHeadSize + payload;
    at = ReadBe32(head + 8);
  }
  return true;
}

std::vector<SeekPoint> CTrackFileSource::ReadSeekTable(int index) {
  std::vector<SeekPoint> points;
  if (index < 0 || static_cast<size_t>(index) >= m_records.size()) return points;
  const SongFileRecord& r = m_records[static_cast<size_t>(index)];
  const track_chunk_entry& entry = m_directory[static_cast<size_t>(r.directoryIndex)];
  // The count is the file's word: a table that does not fit in the file is not allocated.
  const uint64_t tableAt = uint64_t{entry.offset} + r.seekTableOffset;
  const uint64_t tableBytes = uint64_t{r.seekCount} * kSeekPointSize;
  // The table is checked against the bytes left in the file, so a huge count returns an empty
  // table before anything is allocated.
  if (tableAt > m_fileLength || tableBytes > m_fileLength - tableAt) return points;
  std::vector<uint8_t> bytes(static_cast<size_t>(tableBytes));
  if (!ReadAt(tableAt, bytes.data(), bytes.size())) return points;
  const bool frames = (r.flags & kSongFlagSeekInFrames) != 0;
  for (size_t i = 0; i < r.seekCount; ++i) {
    uint32_t time = ReadBe32(&bytes[i * kSeekPointSize + 4]);
    // Frame counts become milliseconds through a double, so time × 1000 cannot overflow 32 bits.
    // For example, 88200 frames at 44100 Hz give 2000 ms; a sample rate of 0 gives 0.
    if (frames) time = r.sampleRate == 0 ? 0 : static_cast<uint32_t>(static_cast<double>(time) * 1000.0 / r.sampleRate);
    points.push_back({ReadBe32(&bytes[i * kSeekPointSize]), time});
  }
  return points;
}

// Describes each song file by its clip flag and bit rate for the shared choice rule. Without an
// open file or song files it answers kErrMissing.
int CTrackFileSource::SelectBestSongFile(int kind) {
  if (!m_file || m_songFileCount <= 0) return engine::kErrMissing;
  SongFileChoice choice;
  const auto describe = [this](int i, bool* clip, uint32_t* rate) {
    *clip = (m_records[static_cast<size_t>(i)].flags & kSongFlagClip) != 0;
    *rate = m_records[static_cast<size_t>(i)].bitRate;
  };
  if (!ChooseSongFile(m_songFileCount, describe, kind, &choice)) return engine::kErrNoSongFile;
  return SelectSongFile(choice.index, choice.mode);
}

int CTrackFileSource::SelectSongFile(int index, int mode) {
  if (!m_file) return engine::kErrMissing;
  if (index < 0 || index >= m_songFileCount) return engine::kErrNoSongFile;
  // Selecting the same song file in the same mode again only rewinds, keeping the seek table and
  // codec configuration already loaded.
  if (index == m_currentSongFile && mode == m_selectedMode) {
    SeekTo(0);
    return engine::kEngineOk;
  }
  const SongFileRecord& r = m_records[static_cast<size_t>(index)];
  const track_chunk_entry& entry = m_directory[static_cast<size_t>(r.directoryIndex)];
  std::vector<SeekPoint> table = ReadSeekTable(index);
  // The first seek point is where the audio begins: a song file without one, or whose audio does
  // not lie inside its chunk, cannot be played.
  if (table.empty() || uint64_t{table[0].offset} + r.dataLength > entry.length) return engine::kErrInvalidFile;
  // Every point lies inside the audio, in increasing order: a seek never starts outside it.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].offset < table[0].offset || table[i].offset - table[0].offset > r.dataLength ||
        (i > 0 && (table[i].offset < table[i - 1].offset || table[i].timeMs < table[i - 1].timeMs)))
      return engine::kErrInvalidFile;
  }
  std::vector<uint8_t> config;
  // Only the last codec-configuration record in the chain is kept. One that cannot be read leaves
  // an empty configuration rather than refusing the song file.
  const bool chainOk = WalkExtraRecords(r, [&](uint32_t head, uint16_t type, uint32_t length) {
    if (type != kExtraRecordCodecConfig) return true;
    config.assign(length, 0);
    if (length != 0 && !ReadAt(uint64_t{entry.offset} + head + kExtraRecordHeadSize, config.data(), length))
      config.clear();
    return true;
  });
  if (!chainOk) return engine::kErrInvalidFile;

  const uint64_t clipEnd = uint64_t{m_streamInfo.clipStartMs} + m_streamInfo.clipLengthMs;
  // State changes only after every check has passed, so a refused selection leaves the previous
  // selection intact.
  m_endPosition = 0;
  m_firstSongFileEntry = r.directoryIndex;
  m_currentSongFile = index;
  m_selectedMode = mode;
  m_mode = mode;
  m_dataLength = r.dataLength;
  m_seekTable = std::move(table);
  // In clip mode the end position is the audio-relative offset of the first seek point at or past
  // the clip's end. For example, a clip at 30000 ms lasting 30000 ms ends at the first point timed
  // 60000 or later. Without such a point it stays 0.
  if (mode == 1) {
    for (const SeekPoint& p : m_seekTable) {
      if (p.timeMs >= clipEnd) {
        m_endPosition = p.offset - m_seekTable[0].offset;
        break;
      }
    }
  }
  m_seekCursor = 0;
  // Absolute file offset where the selected song file's audio begins.
  m_dataOffset = entry.offset + m_seekTable[0].offset;
  m_codecConfig = std::move(config);
  SeekTo(0);
  return engine::kEngineOk;
}

int CTrackFileSource::SeekTo(uint32_t ms) {
  if (m_records.empty() || m_directory.empty() || m_currentSongFile < 0) return 0;
  const SongFileRecord& r = m_records[static_cast<size_t>(m_currentSongFile)];
  // Linear PCM needs no seek table: the byte position follows from the sample size, rate and
  // channel count.
  if (r.codecType == engine::kCodecLinearPcm) {
    SetStartPosition(engine::MillisecondsToBytes(ms, r.bytesPerSample, r.sampleRate, r.channels));
    m_startTime = ms;
    return static_cast<int>(ms);
  }
  if (!m_seekTable.empty()) {
    uint64_t b = ms;
    // A clip played from an entire song is shifted by the clip start and held below the clip end.
    // For example, a clip at 30000 ms of 15000 ms length, with a seek to 20000, gives 50000,
    // capped to 44999.
    if (m_mode == 1 && !(r.flags & kSongFlagClip)) {
      const uint64_t clipEnd = uint64_t{m_streamInfo.clipStartMs} + m_streamInfo.clipLengthMs;
      b = std::min<uint64_t>(b + m_streamInfo.clipStartMs, clipEnd > 0 ? clipEnd - 1 : 0);
    }
    size_t chosen = 0;
    // Times increase, so this keeps the last point at or before the target. When even the first
    // point lies after it, point 0 is used.
    for (size_t i = 0; i < m_seekTable.size(); ++i)
      if (m_seekTable[i].timeMs <= b) chosen = i;
    m_seekCursor = chosen;
    const SeekPoint& point = m_seekTable[chosen];
    // The rest of the target time is skipped after decoding from the point; for example, a target
    // of 44999 from a point at 44000 skips 999 ms.
    m_skipTime = b > point.timeMs ? static_cast<uint32_t>(b - point.timeMs) : 0;
    // Not through SetStartPosition's reset of the cursor.
    CSourceElement::SetStartPosition(point.offset - m_seekTable[0].offset);
  } else {
    SetStartPosition(0);
  }
  // The requested time is recorded, not the clip-shifted one.
  m_startTime = ms;
  return static_cast<int>(ms);
}

}  // namespace media

// The Sealtone marks of a track file: each mark chunk of the run's key is parsed and verified;
// its active entries are matched with the song files they describe and, for the entries of the
// mark mode, the digest of the song file's audio data is compared. Verified marks are loaded
// into the reader's Sealtone record.
#include <cstdio>

#include "media/big_endian.h"
#include "media/sealtone_mark.h"
#include "media/sealtone_record.h"
#include "media/track_file_source.h"

namespace media {

void CTrackFileSource::CheckSongFileMarks(int markMode) {
  if (CheckMarks(0, markMode)) CheckMarks(1, markMode);
}

int CTrackFileSource::FindMarkedSongFile(uint32_t bitRate, int codecType) const {
  for (size_t k = 0; k < m_records.size(); ++k) {
    if (m_records[k].bitRate == bitRate && m_records[k].codecType == codecType) return static_cast<int>(k);
  }
  return -1;
}

bool CTrackFileSource::VerifySongFileDigest(const CSealtoneMark& mark, int entry, int songFile) {
  if (!m_file) return false;
  const std::vector<SeekPoint> table = ReadSeekTable(songFile);
  if (table.empty()) return false;
  const SongFileRecord& record = m_records[static_cast<size_t>(songFile)];
  const uint64_t audioAt = uint64_t{m_directory[static_cast<size_t>(record.directoryIndex)].offset} + table[0].offset;
  if (audioAt > INT64_MAX || m_file->Seek(static_cast<int64_t>(audioAt), SEEK_SET) != foundation::CFileIO::kOk) return false;
  return mark.VerifyEntryDigest(entry, *m_file, record.dataLength);
}

bool CTrackFileSource::CheckMarks(uint16_t key, int markMode) {
  CSealtoneMark mark;
  bool outcome = false;
  for (const TrackMark& chunk : m_marks) {
    outcome = false;
    if (chunk.key != key || !mark.Parse(chunk.bytes.data(), chunk.bytes.size())) continue;
    outcome = true;
    // The audio counts as validated only when a digest was compared and matched: an entry for
    // another song file, or of the other mark mode, says nothing about the audio.
    bool audioMatched = false;
    for (int j = 0; j < mark.GetEntryCount(); ++j) {
      if (!mark.IsEntryActive(j)) continue;
      uint16_t second = 0;
      size_t infoLength = 0;
      mark.GetEntryCodes(j, nullptr, &second, nullptr, nullptr);
      const uint8_t* info = mark.GetEntryInfo(j, &infoLength);
      const int songFile = FindMarkedSongFile(ReadBe32(info + 4), SealtoneCodeToStreamCode(second));
      if (songFile < 0) continue;
      const bool preferred = mark.IsEntryPreferred(j);
      if ((markMode == 1 && preferred) || (markMode == 2 && !preferred)) {
        outcome = VerifySongFileDigest(mark, j, songFile);
        if (outcome) audioMatched = true;
      }
    }
    if (outcome) {
      if (!m_sealtoneRecord) m_sealtoneRecord = std::make_shared<CSealtoneRecord>();
      m_sealtoneRecord->Load(mark, audioMatched);
    } else {
      m_sealtoneRecord.reset();
    }
  }
  return outcome;
}

}  // namespace media

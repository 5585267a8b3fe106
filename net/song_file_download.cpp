/*
 * Writes a song file from a stream session as a first-layout track file through the
 * CTrackFileWriter base. Start creates the file, writes a header with directory offset 0 and then
 * the text, stream-info and picture chunks; the base gives each chunk a directory entry. The song
 * file's entry is added when its first piece comes. WriteData puts each piece at that entry's
 * position plus its offset and records the covered byte ranges. Once coverage reaches the song
 * size, Finish writes the directory at the aligned end, rewrites the header with its offset, syncs
 * and closes.
 */
#include "net/song_file_download.h"

#include <algorithm>

#include "engine/engine_errors.h"
#include "foundation/byte_cursor.h"
#include "net/download_errors.h"
#include "net/download_progress.h"

namespace net {

namespace {

// Start writes this header with offset 0 to hold its place; Finish writes it again with the
// directory's offset.
std::array<uint8_t, media::kLayout1HeaderSize> Layout1Header(uint32_t directoryAt) {
  std::array<uint8_t, media::kLayout1HeaderSize> header{};
  foundation::CByteCursor cursor(header.data(), header.size());
  cursor.PutBytes(media::kTrackMagicLayout1, 4);
  cursor.PutShort(0);
  cursor.PutShort(media::kLayout1Version);
  cursor.PutLong(directoryAt);
  cursor.PutLong(0);
  return header;
}

}  // namespace

int CSongFileDownload::Start(const std::string& path, const SongFileDownloadItems& items, const SongFileChoice& song) {
  Reset();
  m_song = song;
  if (!OpenFile(path, foundation::CFileIO::kModeCreateUpdate)) return engine::kErrFileOpenFailed;
  ResetDirectory(media::kLayout1MaxEntries);
  // Failing here returns -19, not the -20 used for chunks.
  if (!WriteAt(0, Layout1Header(0))) return kErrDownloadHeader;
  for (const SongFileDownloadItems::Text& text : items.texts) {
    // The text's count is 16 bits: a longer text keeps its first 65535 bytes.
    const size_t length = std::min<size_t>(text.text.size(), UINT16_MAX);
    // Example: a 70000-byte text becomes a chunk of 4 + 65535 bytes with count 65535.
    std::vector<uint8_t> chunk(4 + length);
    foundation::CByteCursor cursor(chunk.data(), chunk.size());
    cursor.PutShort(text.encoding);
    cursor.PutShort(static_cast<uint16_t>(length));
    cursor.PutBytes(text.text.data(), length);
    if (!WriteChunk(media::kChunkText, text.key, chunk)) return kErrDownloadWrite;
  }
  if (!WriteChunk(media::kChunkStreamInfo, 0, items.streamInfo)) return kErrDownloadWrite;
  // The two pictures are written with sub-ids 1 and 2; one that is absent leaves its number
  // unused.
  for (uint16_t number = 1; number <= 2; ++number) {
    const SongFileDownloadItems::Picture& picture = items.pictures[number - 1];
    if (!picture.present) continue;
    std::vector<uint8_t> chunk(media::kDataBlockHeadSize + picture.bytes.size());
    foundation::CByteCursor cursor(chunk.data(), chunk.size());
    cursor.PutShort(picture.value);
    cursor.PutShort(0);
    cursor.PutBytes(picture.bytes.data(), picture.bytes.size());
    if (!WriteChunk(media::kChunkDataBlock, number, chunk)) return kErrDownloadWrite;
  }
  // Every piece is refused for an empty song file, so it gets a zero-length entry and the file is
  // finished at once. When the directory is full, the file is finished without that entry.
  if (m_song.size == 0) {
    uint32_t at = 0;
    if (AddDirectoryEntry(m_song.chunkType, m_song.subId, 0, &at) == EntryAdded::kAdded)
      m_songEntry = static_cast<int>(Entries().size() - 1);
    return Finish();
  }
  return engine::kEngineOk;
}

bool CSongFileDownload::WriteChunk(uint16_t type, uint16_t subId, std::span<const uint8_t> data) {
  // A length that does not fit the 32-bit entry is skipped, like a chunk that finds the directory
  // full; true keeps Start going.
  if (data.size() > UINT32_MAX) return true;
  uint32_t at = 0;
  // A chunk that finds the directory full is left out of the file; the download goes on.
  if (AddDirectoryEntry(type, subId, static_cast<uint32_t>(data.size()), &at) != EntryAdded::kAdded) return true;
  return WriteAt(at, data);
}

int CSongFileDownload::WriteData(uint32_t offset, std::span<const uint8_t> data) {
  if (!IsOpen() || m_finished || data.empty()) return engine::kEngineOk;
  // Example: song size 1000, offset 800 and 300 bytes reach 1100, so nothing is written.
  if (uint64_t{offset} + data.size() > m_song.size) return kErrNetwork;
  if (m_songEntry < 0) {
    // The entry reserves the full song size at m_songAt, so chunks that WriteBlock adds before the
    // first piece lie ahead of it.
    if (AddDirectoryEntry(m_song.chunkType, m_song.subId, m_song.size, &m_songAt) != EntryAdded::kAdded) return kErrNetwork;
    m_songEntry = static_cast<int>(Entries().size() - 1);
  }
  if (!WriteAt(uint64_t{m_songAt} + offset, data)) return kErrDownloadWrite;
  m_covered += Cover(offset, uint64_t{offset} + data.size());
  // A piece that arrives again adds no coverage, so only distinct bytes can complete the file.
  if (m_covered >= m_song.size) return Finish();
  return engine::kEngineOk;
}

int CSongFileDownload::WriteBlock(uint16_t type, uint16_t subId, uint32_t size, std::span<const uint8_t> data) {
  if (!IsOpen() || m_finished || size == 0) return engine::kEngineOk;
  // Only the data the message carries can be written.
  const std::span<const uint8_t> present = data.first(std::min<size_t>(size, data.size()));
  uint32_t at = 0;
  if (AddDirectoryEntry(type, subId, static_cast<uint32_t>(present.size()), &at) != EntryAdded::kAdded) return kErrNetwork;
  return WriteAt(at, present) ? engine::kEngineOk : kErrDownloadWrite;
}

uint64_t CSongFileDownload::Cover(uint64_t from, uint64_t to) {
  // Merge every range that overlaps or touches [from, to) into one, counting what was covered.
  uint64_t before = 0;
  // Example: with ranges [0,100) and [200,300), Cover(100,200) starts at [0,100) because its end
  // touches from, erases both, stores [0,300) and returns 300 - 200 = 100.
  auto it = m_coveredRanges.upper_bound(from);
  if (it != m_coveredRanges.begin()) {
    auto previous = std::prev(it);
    if (previous->second >= from) it = previous;
  }
  uint64_t start = from, end = to;
  // A range that starts exactly at to also merges.
  while (it != m_coveredRanges.end() && it->first <= to) {
    before += it->second - it->first;
    start = std::min(start, it->first);
    end = std::max(end, it->second);
    it = m_coveredRanges.erase(it);
  }
  m_coveredRanges.emplace(start, end);
  return (end - start) - before;
}

int CSongFileDownload::Finish() {
  // Example: an end of 1001 puts the directory at 1004.
  const uint64_t directoryAt = Align4(End());
  const std::vector<media::track_chunk_entry>& entries = Entries();
  std::vector<uint8_t> directory(media::kLayout1DirectoryHeadSize + entries.size() * media::kDirectoryEntrySize);
  foundation::CByteCursor cursor(directory.data(), directory.size());
  cursor.PutShort(0);
  cursor.PutShort(static_cast<uint16_t>(entries.size()));
  // Entries here are type, sub-id, length, offset, unlike the second layout's order.
  for (const media::track_chunk_entry& entry : entries) {
    cursor.PutShort(entry.type);
    cursor.PutShort(entry.subId);
    cursor.PutLong(entry.length);
    cursor.PutLong(entry.offset);
  }
  // The header offset is 32 bits. The directory is written before the header names it, and Sync
  // comes last.
  if (directoryAt > UINT32_MAX || !WriteAt(directoryAt, directory) ||
      !WriteAt(0, Layout1Header(static_cast<uint32_t>(directoryAt))) || !Sync())
    return kErrDownloadWrite;
  CloseFile();
  m_finished = true;
  return engine::kEngineOk;
}

// The state stays as it is, so the progress values can still be read after closing.
void CSongFileDownload::Close() { CloseFile(); }

void CSongFileDownload::Reset() {
  CloseFile();
  m_songEntry = -1;
  m_songAt = 0;
  m_coveredRanges.clear();
  m_covered = 0;
  m_finished = false;
}

// Progress follows coverage, not the sum of the pieces' lengths.
int CSongFileDownload::Progress() const { return DownloadPercent(m_covered, m_song.size, m_finished); }

}  // namespace net

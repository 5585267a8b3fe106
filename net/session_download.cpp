/*
 * Writes a download session's second-layout track file through the CTrackFileWriter base. Start
 * either continues a partial file that ScanPartialSession accepts or empties the file and writes
 * the partial form: header, zeroed directory of plan.capacity entries, resume trailer and locator.
 * WriteChunk gives each chunk a directory entry on its offset-0 piece, and OnEntryAdded writes
 * that entry into the file at once; later pieces go into the last chunk. Finish checks the count,
 * total and extents, then overwrites the front with the finished header, the used entries and
 * their SHA-1, syncs and closes.
 */
#include "net/session_download.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "crypto/bsl.h"
#include "engine/engine_errors.h"
#include "foundation/byte_cursor.h"
#include "net/download_errors.h"
#include "net/download_progress.h"

namespace net {

namespace {

using foundation::CByteCursor;

// Serializes one entry as offset, type, sub-id, length: the order in which ScanPartialSession
// reads entries back.
std::array<uint8_t, media::kDirectoryEntrySize> Layout2Entry(const media::track_chunk_entry& entry) {
  std::array<uint8_t, media::kDirectoryEntrySize> bytes{};
  CByteCursor cursor(bytes.data(), bytes.size());
  cursor.PutLong(entry.offset);
  cursor.PutShort(entry.type);
  cursor.PutShort(entry.subId);
  cursor.PutLong(entry.length);
  return bytes;
}

}  // namespace

int CSessionDownload::Start(const std::string& path, const SessionDownloadPlan& plan, bool resume,
                            SessionStartValues* values) {
  // Every session field is reset before the capacity check, so a rejected start leaves no file
  // open and no progress from an earlier session.
  Close();
  m_plan = plan;
  m_bytesWritten = 0;
  m_finished = false;
  m_overran = false;
  m_resumed = false;
  *values = {};
  // The same 1 to 1024 range the scan accepts, so any file written here can be scanned again.
  if (plan.capacity < 1 || plan.capacity > kMaxSessionCapacity) return kErrNetwork;
  ResetDirectory(plan.capacity);
  // kModeUpdate opens an existing file without emptying it; when there is no file, the code falls
  // through to creating one.
  if (resume && OpenFile(path, foundation::CFileIO::kModeUpdate)) {
    const uint64_t length = StreamLength();
    PartialSessionScan scan = ScanPartialSession(
        [this](uint64_t offset, uint8_t* buffer, size_t n) { return ReadAt(offset, std::span<uint8_t>(buffer, n)); },
        length);
    // A kind other than afresh means the last kept chunk is the song file; the capacity and
    // trailer word must equal this plan's for the directory to be reused. The locator is not
    // compared.
    if (scan.usable && scan.kind != kSessionAfresh && scan.capacity == plan.capacity &&
        scan.trailerWord == plan.trailerWord) {
      if (!ContinueFrom(scan)) return kErrDownloadWrite;
      // Example: a song-file entry at offset 1000 with length 500 in a 1300-byte file gives kind 1
      // and present 300; a complete song file gives kind 3 and present 0.
      values->value1 = scan.kind;
      values->value2 = scan.present;
      m_resumed = true;
      return engine::kEngineOk;
    }
    // An unusable or mismatched file is closed and recreated empty below.
    CloseFile();
  }
  // "w+b" empties a file that is there: no byte of an older version stays behind.
  if (!OpenFile(path, foundation::CFileIO::kModeCreateUpdate)) return engine::kErrFileOpenFailed;
  ResetDirectory(plan.capacity);
  // The partial form is in the file before the first chunk comes: a disk that fills up from here
  // on leaves a file that can be resumed, not an empty one.
  return WritePartialForm() && Flush() ? engine::kEngineOk : kErrDownloadWrite;
}

// Example: capacity 3 and locator "abc" give textLength 4, the buffer holding header, three
// entries, trailer and four bytes. The skipped directory stays zero because the vector starts
// zeroed, and c_str supplies the terminating NUL.
bool CSessionDownload::WritePartialForm() {
  const size_t textLength = m_plan.locator.size() + 1;
  std::vector<uint8_t> head(media::kLayout2HeaderSize + size_t{m_plan.capacity} * media::kDirectoryEntrySize +
                            media::kResumeTrailerSize + textLength);
  CByteCursor cursor(head.data(), head.size());
  cursor.PutBytes(media::kTrackMagicLayout2, 4);
  cursor.PutLong(0);
  cursor.PutLong(media::kLayout2FlagPartial);
  cursor.PutLong(0);
  // Capacity sits at byte 16 and the partial flag at byte 8, where the scan looks for them.
  cursor.PutLong(m_plan.capacity);
  cursor.Skip(size_t{m_plan.capacity} * media::kDirectoryEntrySize);
  cursor.PutBytes(media::kResumeTrailerMagic, 4);
  cursor.PutLong(0);
  cursor.PutLong(m_plan.trailerWord);
  cursor.PutLong(0);
  cursor.PutLong(static_cast<uint32_t>(textLength));
  cursor.PutBytes(m_plan.locator.c_str(), textLength);
  // WriteAt is not undone here, so the writer's end lands after the locator and the first chunk
  // starts there, at the scan's dataStart.
  return !cursor.HasOverrun() && WriteAt(0, head);
}

bool CSessionDownload::ContinueFrom(const PartialSessionScan& scan) {
  // End grows to the full extent of a cut-short chunk. Example: a 1300-byte file whose last entry
  // is at 1000 with length 500 gives end 1500.
  uint64_t end = scan.fileLength;
  for (const media::track_chunk_entry& entry : scan.entries) {
    MutableEntries().push_back(entry);
    end = std::max(end, uint64_t{entry.offset} + entry.length);
  }
  // Entries past the kept ones may name chunks that never arrived: they are cleared, so that
  // neither the reader nor a later resume takes them for data.
  const media::track_chunk_entry empty{};
  for (size_t i = scan.entries.size(); i < scan.capacity; ++i)
    if (!WriteEntryAt(media::kLayout2HeaderSize + i * media::kDirectoryEntrySize, empty)) return false;
  SetEnd(end);
  // Counts the bytes after the locator, alignment padding included; with dataStart 200 and 1300
  // bytes that is 1100.
  m_bytesWritten = scan.fileLength - scan.dataStart;
  return Flush();
}

bool CSessionDownload::WriteEntryAt(uint64_t position, const media::track_chunk_entry& entry) {
  const auto bytes = Layout2Entry(entry);
  // The directory's bytes do not move the end of the chunk data.
  const uint64_t end = End();
  const bool ok = WriteAt(position, bytes);
  SetEnd(end);
  return ok;
}

bool CSessionDownload::OnEntryAdded(size_t index) {
  // The entry reaches the file before its chunk's data; a file cut short after this holds an entry
  // that the scan cuts short or drops.
  return WriteEntryAt(media::kLayout2HeaderSize + index * media::kDirectoryEntrySize, Entries()[index]);
}

int CSessionDownload::WriteChunk(uint16_t type, uint16_t subId, uint32_t size, uint32_t offset,
                                 std::span<const uint8_t> data) {
  // A closed, finished session or an empty piece is ignored with success.
  if (!IsOpen() || m_finished || data.empty()) return engine::kEngineOk;
  // Example: offset 900 and 200 bytes into a chunk of size 1000 reach 1100, so the piece is
  // refused.
  if (uint64_t{offset} + data.size() > size) return kErrNetwork;
  uint32_t at = 0;
  if (offset == 0) {
    // Every chunk's size counts against the total the server announced: a chunk larger than
    // what is left of it is never written, however much the server goes on to send.
    uint64_t declared = size;
    // After a resume the kept entries count too. Example: expectedTotal 5000, entries of 3000 and
    // a new chunk of 2500 make 5500, so the session is marked overran.
    for (const media::track_chunk_entry& entry : Entries()) declared += entry.length;
    if (declared > m_plan.expectedTotal) {
      m_overran = true;
      return kErrNetwork;
    }
    const EntryAdded added = AddDirectoryEntry(type, subId, size, &at);
    if (added == EntryAdded::kNotWritten) return kErrDownloadWrite;
    if (added == EntryAdded::kNoRoom) return kErrNetwork;
  } else {
    if (Entries().empty()) return kErrNetwork;
    const media::track_chunk_entry& last = Entries().back();
    // Offsets of later pieces are relative to the chunk's start; nothing checks order or overlap
    // between pieces.
    if (last.type != type || last.subId != subId || last.length != size) return kErrNetwork;
    at = last.offset;
  }
  if (!WriteAt(uint64_t{at} + offset, data)) return kErrDownloadWrite;
  // A piece that arrives twice is counted twice.
  m_bytesWritten += data.size();
  return engine::kEngineOk;
}

int CSessionDownload::Finish(uint32_t chunkCount, uint32_t totalBytes) {
  if (!IsOpen() || m_finished) return kErrNetwork;
  const std::vector<media::track_chunk_entry>& entries = Entries();
  if (chunkCount != entries.size()) return kErrNetwork;
  const uint64_t length = StreamLength();
  uint64_t total = 0;
  for (const media::track_chunk_entry& entry : entries) {
    total += entry.length;
    // A chunk whose data does not all lie in the file fails the finish.
    if (uint64_t{entry.offset} + entry.length > length) return kErrNetwork;
  }
  if (total != totalBytes) return kErrNetwork;

  // Chunk offsets are absolute, so the shorter finished front leaves every chunk where its entry
  // says.
  std::vector<uint8_t> head(media::kLayout2HeaderSize + entries.size() * media::kDirectoryEntrySize);
  CByteCursor cursor(head.data(), head.size());
  cursor.PutBytes(media::kTrackMagicLayout2, 4);
  cursor.PutLong(0);
  // The flags word is 0, so the partial flag is gone and the scan no longer takes this file as
  // partial.
  cursor.PutLong(0);
  cursor.PutShort(media::kDigestTypeSha1);
  cursor.PutShort(media::kDigestLengthSha1);
  cursor.PutLong(static_cast<uint32_t>(entries.size()));
  for (const media::track_chunk_entry& entry : entries) cursor.PutBytes(Layout2Entry(entry).data(), media::kDirectoryEntrySize);
  uint8_t digest[media::kHeaderDigestSize];
  // The digest covers the header and the entries, the two parts of head.
  crypto::DataItem items[2] = {{head.data(), static_cast<uint32_t>(media::kLayout2HeaderSize)},
                               {head.data() + media::kLayout2HeaderSize,
                                static_cast<uint32_t>(head.size() - media::kLayout2HeaderSize)}};
  if (crypto::BSL_ComputeDigest(crypto::kBSLDigestSHA1, items, 2, digest, sizeof digest) != 0)
    return engine::kErrFileOpenFailed;
  const uint64_t end = End();
  // The digest goes right after the entries, and Sync puts the finished form on disk before the
  // file is closed.
  const bool ok = WriteAt(0, head) && WriteAt(head.size(), digest) && Sync();
  SetEnd(end);
  if (!ok) return kErrDownloadWrite;
  CloseFile();
  // Marking the session finished makes any later WriteChunk a no-op.
  m_finished = true;
  return engine::kEngineOk;
}

// The flags and byte count stay as they were, so they can still be read after closing.
void CSessionDownload::Close() { CloseFile(); }

// After a resume the percentage starts from the bytes already in the file.
int CSessionDownload::Progress() const { return DownloadPercent(m_bytesWritten, m_plan.expectedTotal, m_finished); }

}  // namespace net

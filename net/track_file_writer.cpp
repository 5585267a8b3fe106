/*
 * Implements the writer's positioned reads and writes and its chunk directory. Writes and reads go
 * through SeekTo, which skips the seek when m_position already equals the target. Reads, failures,
 * reopening and StreamLength reset or refresh that position. AddDirectoryEntry places each chunk
 * at the 4-aligned m_end and lets the OnEntryAdded hook refuse it, undoing the entry and the end.
 * Capacity starts at 0, so no entry is added before ResetDirectory gives one.
 */
#include "net/track_file_writer.h"

#include <cstdio>

namespace net {

bool CTrackFileWriter::OpenFile(const std::string& path, int mode) {
  m_position.reset();
  return m_file.Open(path, mode) == foundation::CFileIO::kOk;
}

void CTrackFileWriter::CloseFile() {
  m_position.reset();
  m_file.Close();
}

bool CTrackFileWriter::SeekTo(uint64_t position) {
  // Seek takes an int64_t, so larger positions are refused rather than cast negative.
  if (position > uint64_t{INT64_MAX}) return false;
  if (m_position == position) return true;
  // Cleared first so that a failed seek leaves the position unknown.
  m_position.reset();
  if (m_file.Seek(static_cast<int64_t>(position), SEEK_SET) != foundation::CFileIO::kOk) return false;
  m_position = position;
  return true;
}

bool CTrackFileWriter::WriteAt(uint64_t position, std::span<const uint8_t> bytes) {
  if (!SeekTo(position)) return false;
  size_t written = 0;
  // An empty span skips Write; written stays 0, which matches its size.
  const int result = bytes.empty() ? foundation::CFileIO::kOk : m_file.Write(bytes.data(), bytes.size(), &written);
  if (result != foundation::CFileIO::kOk || written != bytes.size()) {
    m_position.reset();
    return false;
  }
  m_position = position + bytes.size();
  // m_end only grows: with m_end 100, a 10-byte write at 40 leaves it at 100.
  if (position + bytes.size() > m_end) m_end = position + bytes.size();
  return true;
}

bool CTrackFileWriter::ReadAt(uint64_t position, std::span<uint8_t> bytes) {
  // A stream read after a write must be positioned between the two, and written after a read
  // too: a read is always sought to, and the write after it as well.
  m_position.reset();
  if (!SeekTo(position)) return false;
  m_position.reset();
  size_t got = 0;
  // Read's result is not checked; only a short count fails the call.
  m_file.Read(bytes.data(), bytes.size(), &got);
  return got == bytes.size();
}

uint64_t CTrackFileWriter::StreamLength() {
  m_position.reset();
  if (m_file.Seek(0, SEEK_END) != foundation::CFileIO::kOk) return 0;
  const int64_t length = m_file.Tell();
  // A length of 0 or a failed Tell leaves the position unknown.
  if (length > 0) m_position = static_cast<uint64_t>(length);
  return length > 0 ? static_cast<uint64_t>(length) : 0;
}

bool CTrackFileWriter::Flush() { return m_file.Flush() == foundation::CFileIO::kOk; }

bool CTrackFileWriter::Sync() { return m_file.Sync() == foundation::CFileIO::kOk; }

CTrackFileWriter::EntryAdded CTrackFileWriter::AddDirectoryEntry(uint16_t type, uint16_t subId, uint32_t length,
                                                                  uint32_t* position) {
  if (m_entries.size() >= m_capacity) return EntryAdded::kNoRoom;
  // For example, with m_end 10 the data starts at 12, and a length of 5 makes m_end 17.
  const uint64_t at = Align4(m_end);
  // Offsets are 32-bit in both layouts.
  if (at + length > UINT32_MAX) return EntryAdded::kNoRoom;
  const uint64_t oldEnd = m_end;
  m_entries.push_back({type, subId, length, static_cast<uint32_t>(at)});
  m_end = at + length;
  if (!OnEntryAdded(m_entries.size() - 1)) {
    m_entries.pop_back();
    m_end = oldEnd;
    return EntryAdded::kNotWritten;
  }
  *position = static_cast<uint32_t>(at);
  return EntryAdded::kAdded;
}

void CTrackFileWriter::ResetDirectory(size_t capacity) {
  m_entries.clear();
  m_entries.reserve(capacity);
  m_capacity = capacity;
  m_end = 0;
}

}  // namespace net

#pragma once
// The file and chunk directory that a download writes, whichever layout it has. Chunks are
// placed at the 4-aligned end of everything written or reserved so far: a chunk reserves its
// whole length when its entry is added, so pieces may arrive in any order and the next chunk
// (or the first layout's directory) never lands inside one still being filled.
//
// Threads: one thread (the user-interface thread) uses an object.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/file_io.h"
#include "media/track_file_format.h"

namespace net {

inline constexpr uint64_t Align4(uint64_t position) { return (position + 3) & ~uint64_t{3}; }

class CTrackFileWriter {
 public:
  virtual ~CTrackFileWriter() = default;

  // Opens path with a CFileIO mode; false when it cannot be opened.
  bool OpenFile(const std::string& path, int mode);
  void CloseFile();
  bool IsOpen() const { return m_file.IsOpen(); }

  // Writes bytes at position; false when not all of them were written. A write that goes on
  // where the last one ended is not preceded by a seek: a seek of the standard stream throws
  // its buffer away and reads the file again, at every piece of a download.
  bool WriteAt(uint64_t position, std::span<const uint8_t> bytes);
  bool ReadAt(uint64_t position, std::span<uint8_t> bytes);
  // The file's length, what the stream still buffers included; 0 when it cannot be told.
  uint64_t StreamLength();
  // Flushes the stream to the system; Sync also to the disk.
  bool Flush();
  bool Sync();

  // Adds an entry whose data starts at the aligned end and reserves its length: kAdded and the
  // data position; kNoRoom when the directory is full or the data would pass the 32-bit
  // offsets; kNotWritten when the file did not take the entry (nothing is added then).
  enum class EntryAdded { kAdded, kNoRoom, kNotWritten };
  EntryAdded AddDirectoryEntry(uint16_t type, uint16_t subId, uint32_t length, uint32_t* position);

  const std::vector<media::track_chunk_entry>& Entries() const { return m_entries; }
  size_t Capacity() const { return m_capacity; }
  // The end of everything written or reserved.
  uint64_t End() const { return m_end; }

 protected:
  // Called after an entry was added, with its index: the second layout writes it into the file.
  virtual bool OnEntryAdded(size_t /*index*/) { return true; }
  void ResetDirectory(size_t capacity);
  void SetEnd(uint64_t end) { m_end = end; }
  std::vector<media::track_chunk_entry>& MutableEntries() { return m_entries; }

 private:
  // Positions the stream at position unless it is known to stand there.
  bool SeekTo(uint64_t position);

  foundation::CFileIO m_file;
  // Where the stream stands after a write or a seek; none after a read, a failure or a reopen.
  std::optional<uint64_t> m_position;
  std::vector<media::track_chunk_entry> m_entries;
  size_t m_capacity = 0;
  uint64_t m_end = 0;
};

}  // namespace net

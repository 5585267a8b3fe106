#pragma once
// CBookmarkStore: where playback of each track was paused, kept in "QVBookmarks.bmk" in the
// song-list folder (the current folder when that cannot be told). The file is a sequence of
// little-endian records {i32 position, i32 name length n, n name bytes}, no header; a name is a
// file's (two names are one where they lead to one file) and has at most one record.
//
// Every change writes the whole store to "tempbook.bmk" beside it, syncs it and renames it over
// the store, so a process that ends at any moment leaves the old store or the new one, whole.
// A record head whose name length is negative or runs past the end ends the records: the bytes
// from there on are not read, and the next change first sets the whole store aside
// ("QVBookmarks.bmk.unreadable-<date>-<time>"), then writes the records read.
//
// Threads: none of its own and no lock; the player uses it from the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

inline constexpr const char* kBookmarkFileName = "QVBookmarks.bmk";
inline constexpr const char* kBookmarkTempFileName = "tempbook.bmk";
inline constexpr const char* kBookmarkAccessError = "Error accessing resume data file";
inline constexpr size_t kBookmarkHeadSize = 8;

struct BookmarkRecord {
  int32_t position = 0;
  std::string name;
  size_t offset = 0;  // of the record's head in the store
};

// The whole records of a store's bytes in file order, and where they end.
struct BookmarkRecords {
  std::vector<BookmarkRecord> records;
  size_t end = 0;  // bytes past this are trailing bytes
};
BookmarkRecords ReadBookmarkRecords(std::string_view store);

class CBookmarkStore {
 public:
  // In the song-list folder, else the current folder.
  CBookmarkStore();
  // In the given folder (the current folder when empty).
  explicit CBookmarkStore(const std::string& folder);

  // Stores or overwrites the name's record; 0. A store that cannot be read or written shows
  // "Error accessing resume data file" and is left as it was.
  int SavePosition(const std::string& name, int32_t position);
  // True and the position when the name has a record; false and 0 when it has none; false with
  // position untouched when the store cannot be read.
  bool LoadPosition(const std::string& name, int32_t* position) const;
  // 1 when the name's record was removed, else 0.
  int RemovePosition(const std::string& name);

  // From offset on, the first record whose name equals name (ignoring case): true with offset
  // at its head; false when the records end first.
  static bool FindRecord(std::string_view store, size_t& offset, const std::string& name);
  // The position of the first record of that name in a store's bytes, as LoadPosition finds it.
  static std::optional<int32_t> PositionIn(std::string_view store, const std::string& name);

  const std::string& GetPath() const { return m_path; }
  const std::string& GetTempPath() const { return m_tempPath; }

 private:
  std::string m_path;
  std::string m_tempPath;
};

// The program's one store.
CBookmarkStore& GetBookmarkStore();

}  // namespace media

#include "media/bookmark_store.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "foundation/program_folders.h"
#include "foundation/user_texts.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/registry_file.h"

namespace media {
namespace {

int32_t ReadI32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(value);
}

void AppendI32(std::string& bytes, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void AppendRecord(std::string& bytes, const std::string& name, int32_t position) {
  AppendI32(bytes, position);
  AppendI32(bytes, static_cast<int32_t>(name.size()));
  bytes += name;
}

// The record whose head is at offset, when it lies whole inside the store.
std::optional<BookmarkRecord> RecordAt(std::string_view store, size_t offset) {
  if (offset > store.size() || store.size() - offset < kBookmarkHeadSize) return std::nullopt;
  const int32_t length = ReadI32(store, offset + 4);
  if (length < 0 || static_cast<size_t>(length) > store.size() - offset - kBookmarkHeadSize) return std::nullopt;
  BookmarkRecord record;
  record.position = ReadI32(store, offset);
  record.name.assign(store.substr(offset + kBookmarkHeadSize, static_cast<size_t>(length)));
  record.offset = offset;
  return record;
}

// Names compare as the file system compares them: "Song.mp3" and "song.mp3" side by side are two
// tracks, each with its own place, and they are one only where the file system ignores case.
// A name may be an earlier build's Windows-1252 text: both are read into the code page first.
bool SameName(const std::string& stored, const std::string& asked) {
  const std::string a = platform::StoredTextToAnsi(stored);
  const std::string b = platform::StoredTextToAnsi(asked);
  return platform::NameTheSameFile(a, b);
}

// The store's bytes; nothing when it exists but cannot be read. A missing store reads empty.
std::optional<std::string> ReadStore(const std::string& path, bool* exists = nullptr) {
  const bool present = platform::FileExists(path);
  if (exists) *exists = present;
  if (!present) {
    if (platform::FolderExists(path)) return std::nullopt;
    return std::string();
  }
  std::ifstream in(platform::FileSystemPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A store whose records end before its bytes do (a damaged head, bytes another program wrote) is
// set aside whole before a change writes the records read: the bookmarks after the damage are
// kept in the copy, not dropped. False when it could not be set aside: then nothing is written.
bool KeepDamagedStoreAside(const std::string& path, const std::string& store, const BookmarkRecords& read) {
  if (read.end >= store.size()) return true;
  return !platform::SetAsideUnreadableFile(path, "bookmark store", "keeping the bookmarks read whole").empty();
}

std::string FolderOrCurrent(const std::string& folder) {
  return folder.empty() ? platform::GetCurrentFolder() : platform::WithTrailingSeparator(folder);
}

std::string SongListFolderOrCurrent() {
  std::string folder;
  foundation::GetSongListDir(folder);
  return folder;
}

}  // namespace

BookmarkRecords ReadBookmarkRecords(std::string_view store) {
  BookmarkRecords result;
  size_t offset = 0;
  while (std::optional<BookmarkRecord> record = RecordAt(store, offset)) {
    offset += kBookmarkHeadSize + record->name.size();
    result.records.push_back(std::move(*record));
  }
  result.end = offset;
  return result;
}

CBookmarkStore::CBookmarkStore() : CBookmarkStore(SongListFolderOrCurrent()) {}

CBookmarkStore::CBookmarkStore(const std::string& folder) {
  const std::string base = FolderOrCurrent(folder);
  m_path = base + kBookmarkFileName;
  m_tempPath = base + kBookmarkTempFileName;
}

bool CBookmarkStore::FindRecord(std::string_view store, size_t& offset, const std::string& name) {
  size_t at = offset;
  while (std::optional<BookmarkRecord> record = RecordAt(store, at)) {
    if (SameName(record->name, name)) {
      offset = at;
      return true;
    }
    at += kBookmarkHeadSize + record->name.size();
  }
  return false;
}

std::optional<int32_t> CBookmarkStore::PositionIn(std::string_view store, const std::string& name) {
  size_t offset = 0;
  if (!FindRecord(store, offset, name)) return std::nullopt;
  return ReadI32(store, offset);
}

int CBookmarkStore::SavePosition(const std::string& name, int32_t position) {
  const std::optional<std::string> store = ReadStore(m_path);
  bool written = false;
  const BookmarkRecords read = store ? ReadBookmarkRecords(*store) : BookmarkRecords{};
  if (store && name.size() <= INT32_MAX && KeepDamagedStoreAside(m_path, *store, read)) {
    // The records as they stand, the name's own one replaced (or the new one last).
    std::string bytes;
    bool replaced = false;
    for (const BookmarkRecord& record : read.records) {
      if (!replaced && SameName(record.name, name)) {
        AppendRecord(bytes, name, position);
        replaced = true;
      } else {
        AppendRecord(bytes, record.name, record.position);
      }
    }
    if (!replaced) AppendRecord(bytes, name, position);
    written = platform::ReplaceFileContentsThrough(m_path, m_tempPath, bytes);
  }
  if (!written) {
    foundation::ShowUserMessage(foundation::PlainUserMessage(kBookmarkAccessError));
  }
  return 0;
}

bool CBookmarkStore::LoadPosition(const std::string& name, int32_t* position) const {
  if (!platform::FileExists(m_path)) return false;
  const std::optional<std::string> store = ReadStore(m_path);
  if (!store) return false;
  const std::optional<int32_t> found = PositionIn(*store, name);
  if (position) *position = found.value_or(0);
  return found.has_value();
}

int CBookmarkStore::RemovePosition(const std::string& name) {
  if (!platform::FileExists(m_path)) return 0;
  const std::optional<std::string> store = ReadStore(m_path);
  if (!store) return 0;
  std::string bytes;
  int removed = 0;
  const BookmarkRecords read = ReadBookmarkRecords(*store);
  for (const BookmarkRecord& record : read.records) {
    if (SameName(record.name, name)) {
      removed = 1;
    } else {
      AppendRecord(bytes, record.name, record.position);
    }
  }
  // Every play removes its track's record: a store without one is left as it is, unwritten.
  if (!removed || !KeepDamagedStoreAside(m_path, *store, read)) return 0;
  if (!platform::ReplaceFileContentsThrough(m_path, m_tempPath, bytes)) return 0;
  return removed;
}

CBookmarkStore& GetBookmarkStore() {
  static CBookmarkStore store;
  return store;
}

}  // namespace media

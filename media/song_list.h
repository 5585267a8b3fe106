#pragma once
// CSongList: an ordered list of entries, each a packed text (media/song_list_entry.h), with its
// name and the song-list file it was loaded from or saved to. The same container serves the
// user's track lists (.qsl), the organizer's track pool and list of lists (.qsi) and the list
// of pending downloads.
//
// File format, little-endian: a 40-byte NUL-terminated name; the magic "sls5", "sls4" or "sls3"
// (older files "slst", "sls2"); a u32 entry count; for "sls4" a u32 extension value and a
// 64-byte extension text; then the counted array of entry lengths and the counted array of
// entry texts (media/song_list_archive.h). The arrays may hold more elements than the count;
// they are kept and written back as they stand.
//
// Results: 0 success, 1 failure, unless an operation says otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/song_list_entry.h"

namespace media {

class CLaunchFile;
class SongListArchiveReader;
struct LocalFileTexts;

class CSongList {
 public:
  static constexpr int kNewListSize = 100;
  static constexpr int kNameFieldSize = 40;       // the name takes at most 39 bytes
  static constexpr int kExtensionTextSize = 64;   // the extension text at most 63
  static constexpr int kCurrentVersion = 5;

  CSongList();
  // A list without entries copies as a new empty list.
  CSongList(const CSongList& other);
  CSongList& operator=(const CSongList&) = delete;
  virtual ~CSongList() = default;

  void Copy(const CSongList& other);
  // Removes every entry, empties name and path, sizes both arrays to n empty elements.
  void Reset(int n);
  // Empties both arrays; name and path are kept.
  void RemoveAll();

  // Loads a song-list file; a missing file is created empty. The list is not cleared first:
  // an empty file, or a count of 0, leaves the entries it held. A failed load keeps the
  // entries that were read whole, with the count saying how many.
  int Load(const std::string& path);
  // The bytes a file must begin with to be told apart as a list: the name and the magic.
  static constexpr size_t kMagicEnd = kNameFieldSize + 4;
  // False when the first bytes of a file (size of them, at least kMagicEnd for a file that
  // long) show that it cannot load as a list: it is not empty and carries no list magic. Tells
  // a list from a track without reading the rest.
  static bool MayLoadFrom(const uint8_t* head, size_t size);
  // The error (errno) when the last Load failed because the file could not be opened or read
  // (too many open files, no permission, an I/O error); 0 when it was read, whether or not it
  // parsed.
  int LoadReadError() const { return m_readError; }
  // True when the last Load changed the entries it read (a missing file's entry rebuilt now
  // that the file reads, an old version's entries converted): the file no longer holds them.
  bool LoadChangedEntries() const { return m_loadChangedEntries; }
  // True when the last Load refused an obsolete list, which it told the user of itself.
  bool LoadToldObsolete() const { return m_loadToldObsolete; }
  // Loads as Load does, but never writes: a missing file fails (1), and an old list is
  // converted in memory only. For tools that describe a list.
  int Read(const std::string& path);
  // Saves to path (else the list's own path) under name (else the list's name). The file is
  // written beside the target and renamed over it, so a failed save leaves the old file.
  int Save(const std::string* path = nullptr, const std::string* name = nullptr);

  int GetCount() const { return m_count; }
  const std::string& GetName() const { return m_name; }
  int SetName(const std::string& name);
  const std::string& GetPath() const { return m_path; }
  int GetVersion() const { return m_version; }
  void SetVersion(int version) { m_version = version; }
  uint32_t GetExtensionValue() const { return m_extensionValue; }
  const std::string& GetExtensionText() const { return m_extensionText; }
  uint16_t GetEntryLength(int index) const;
  // The packed text of entry index (empty outside the list).
  const std::string& GetEntryText(int index) const;
  // Elements the two arrays hold, including those past the count.
  size_t GetLengthArraySize() const { return m_EntryLen.size(); }
  size_t GetTextArraySize() const { return m_Entry.size(); }

  // Equal counts and equal texts wherever neither entry is local.
  bool IsSameAs(const CSongList& other) const;
  bool HasRemoteEntries() const;

  // Entries (media/song_list_entry.h for the text).
  virtual int InsertEntry(int index, const songlist_entry* record);
  // Inserts a local entry built from the file; a locator or an unreadable file is refused.
  virtual int InsertPath(int index, const std::string& path);
  // Index of the first entry whose unpacked record equals record; -1 if none.
  virtual int FindEntry(const songlist_entry& record);
  // Replace entry index; index equal to the count appends.
  int SetEntry(int index, const songlist_entry* record);
  // A locator leaves the list unchanged with result 0.
  int SetPath(int index, const std::string& path);
  int RemoveEntry(int index);
  // Removes the entries at the given indices (ascending, each inside the list) in one pass;
  // the number removed.
  int RemoveEntries(const std::vector<int>& ascending);
  // 1 when entry index unpacked completely, else 0.
  int GetEntry(int index, songlist_entry& record) const;
  // A remote entry whose locator downloads (qvvs://, dhttp://), or a local entry whose file is a
  // track download in progress; false outside the list.
  bool IsResumableEntry(int index) const;
  int CountResumableEntries() const;
  // Rebuilds the list from a read link document: one remote entry per track.
  void LoadFromLinkFile(const CLaunchFile& document);
  // Appends the fields of a local entry read from the file: 1 when fields were appended, 0
  // when the file exists but cannot be read.
  int BuildEntryFromFile(const std::string& path, std::string& text) const;
  // As BuildEntryFromFile for a regular file that reads; 0, with nothing appended, for anything
  // else (a missing or unreadable file, a folder, a FIFO, which is never waited for): no entry
  // for a missing file is made.
  int BuildEntryFromReadableFile(const std::string& path, std::string& text) const;

 protected:
  // A packed text as it stands, inserted at index or put in place of entry index (index equal
  // to the count appends); 0, or 1 for an index outside 0..count.
  int InsertEntryText(int index, std::string text);
  int SetEntryText(int index, std::string text);
  // True while Load runs (its refresh and conversion insert entries through InsertPath).
  bool IsLoading() const { return m_loading; }
  // The body of an "slst" file: records {u32 length, path}; converts and saves the list.
  int ConvertOldList(SongListArchiveReader& archive, uint32_t count, const std::string& path);
 private:
  int LoadFile(const std::string& path);
  int LoadBody(SongListArchiveReader& archive, uint32_t headerCount);
  void RefreshLoadedEntries();
  bool IsValidIndex(int index) const { return index >= 0 && index < m_count; }
  void InsertText(int index, std::string text);
  // The texts in order from index, moved once: a list of thousands is built in linear time.
  void InsertTexts(int index, std::vector<std::string> texts);
  void ReplaceText(int index, std::string text);
  void AppendMissingFileFields(const std::string& path, std::string& text) const;
  void AppendReadFileFields(const std::string& path, const LocalFileTexts& texts, std::string& text) const;
  // "local|" and the fields of the file; nothing when the file cannot be read.
  std::optional<std::string> LocalEntryText(const std::string& path) const;

  bool m_loading = false;
  int m_readError = 0;
  bool m_loadChangedEntries = false;
  bool m_loadToldObsolete = false;
  bool m_readOnly = false;  // set while Read runs
  std::string m_path;
  std::string m_name;
  int m_count = 0;
  int m_version = kCurrentVersion;
  uint32_t m_extensionValue = 0;
  std::string m_extensionText;
  std::vector<uint16_t> m_EntryLen;
  std::vector<std::string> m_Entry;
};

}  // namespace media

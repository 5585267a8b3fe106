// CSongList's files: load (with the conversion of older versions), and save.
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/file_or_url.h"
#include "foundation/user_texts.h"
#include "media/song_list.h"
#include "media/song_list_archive.h"
#include "media/text_field.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"

namespace media {
namespace {

constexpr size_t kHeaderSize = 48;
constexpr size_t kMagicSize = 4;

constexpr char kMagicV5[] = "sls5";
constexpr char kMagicV4[] = "sls4";
constexpr char kMagicV3[] = "sls3";
constexpr char kMagicV2[] = "sls2";
constexpr char kMagicOldest[] = "slst";

// The whole file in a buffer of exactly its size, or nothing when it cannot be read (with error
// set when an open or read failed, rather than the path naming no file). A path that does not
// exist is created empty (with create), as the list's file is opened with creation.
std::optional<std::vector<uint8_t>> ReadOrCreate(const std::string& path, bool create, int& error) {
  error = 0;
  if (!platform::FileExists(path)) {
    if (!create || platform::FolderExists(path)) return std::nullopt;
    // Never through a link planted at the name; a file another process made meanwhile is read.
    const int created = platform::OpenForWriting(path, platform::WriteOpen::kCreateNew);
    if (created >= 0) {
      platform::SyncAndClose(created);
    } else if (errno != EEXIST) {
      error = errno;
      return std::nullopt;
    }
  }
  std::string bytes;
  switch (platform::ReadWholeFile(path, bytes, error)) {
    case platform::WholeFileRead::kRead:
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    case platform::WholeFileRead::kFailed:
      return std::nullopt;
    case platform::WholeFileRead::kMissing:
    case platform::WholeFileRead::kNotAFile:
      break;
  }
  error = 0;
  return std::nullopt;
}


}  // namespace

bool CSongList::MayLoadFrom(const uint8_t* head, size_t size) {
  if (size == 0) return true;
  if (size < kMagicEnd) return false;
  const uint8_t* magic = head + kNameFieldSize;
  for (const char* known : {kMagicV5, kMagicV4, kMagicV3, kMagicV2, kMagicOldest}) {
    if (std::memcmp(magic, known, kMagicSize) == 0) return true;
  }
  return false;
}

int CSongList::Load(const std::string& path) {
  m_loading = true;
  const int result = LoadFile(path);
  m_loading = false;
  return result;
}

int CSongList::Read(const std::string& path) {
  m_readOnly = true;
  const int result = Load(path);
  m_readOnly = false;
  return result;
}

int CSongList::LoadFile(const std::string& path) {
  m_loadChangedEntries = false;
  m_loadToldObsolete = false;
  const std::optional<std::vector<uint8_t>> file = ReadOrCreate(path, !m_readOnly, m_readError);
  if (!file) return 1;
  m_path = path;
  if (file->empty()) return 0;
  if (file->size() < kHeaderSize) return 1;

  SongListArchiveReader archive(*file);
  char name[kNameFieldSize];
  char magic[kMagicSize];
  uint32_t headerCount = 0;
  archive.ReadBytes(name, sizeof(name));
  archive.ReadBytes(magic, sizeof(magic));
  archive.ReadU32(headerCount);
  m_name = platform::StoredTextToAnsi(FieldText(name));

  if (std::memcmp(magic, kMagicOldest, kMagicSize) == 0) return ConvertOldList(archive, headerCount, path) == 1 ? 0 : 1;
  if (std::memcmp(magic, kMagicV2, kMagicSize) == 0) {
    foundation::ShowUserMessage({foundation::kIdsObsoleteTrackList, {}});
    m_loadToldObsolete = true;
    return 1;
  }
  if (std::memcmp(magic, kMagicV3, kMagicSize) == 0) {
    m_version = 3;
  } else if (std::memcmp(magic, kMagicV5, kMagicSize) == 0) {
    m_version = 5;
  } else if (std::memcmp(magic, kMagicV4, kMagicSize) == 0) {
    m_version = 4;
    uint32_t value = 0;
    char text[kExtensionTextSize];
    if (!archive.ReadU32(value) || !archive.ReadBytes(text, sizeof(text))) return 1;
    m_extensionValue = value;
    m_extensionText = platform::StoredTextToAnsi(FieldText(text));
  } else {
    return 1;
  }
  if (headerCount == 0) return 0;
  if (LoadBody(archive, headerCount) != 0) return 1;
  RefreshLoadedEntries();
  return 0;
}

int CSongList::LoadBody(SongListArchiveReader& archive, uint32_t headerCount) {
  const bool lengthsRead = archive.ReadU16Array(m_EntryLen);
  const bool textsRead = lengthsRead && archive.ReadTextArray(m_Entry);
  if (!lengthsRead) m_Entry.clear();
  // A cut or short file keeps the entries whose texts were read whole; the count says how many,
  // so that a caller that keeps them never reads an entry that is not there.
  const bool complete = textsRead && m_Entry.size() >= headerCount && m_EntryLen.size() >= headerCount;
  const size_t intact = std::min<size_t>(m_Entry.size(), headerCount);
  m_count = static_cast<int>(std::min<size_t>(intact, INT32_MAX));
  for (size_t i = m_EntryLen.size(); i < static_cast<size_t>(m_count); ++i) {
    m_EntryLen.push_back(static_cast<uint16_t>(std::min<size_t>(m_Entry[i].size(), UINT16_MAX)));
  }
  return complete ? 0 : 1;
}

void CSongList::RefreshLoadedEntries() {
  const bool convert = m_version <= 3;
  const std::string missingTitle = foundation::LoadUserText(foundation::kIdsMissingFile);
  for (int i = 0; i < m_count; ++i) {
    songlist_entry record;
    const int complete = GetEntry(i, record);
    const int loadedVersion = m_version;
    if (convert) m_version = kCurrentVersion;
    const std::string path(FieldText(record.path));
    bool rebuilt = false;
    if (!missingTitle.empty() && missingTitle == record.title && foundation::FileOrUrlExists(path)) {
      // The entry is rebuilt at the list's end, where an insertion moves no other entry, and
      // takes the old one's place once the rebuild succeeded: a file that is back but
      // unreadable keeps its entry. In place, a list of thousands is rebuilt in linear time.
      const int end = m_count;
      if (InsertPath(end, path) == 0 && m_count == end + 1) {
        ReplaceText(i, std::move(m_Entry[static_cast<size_t>(end)]));
        RemoveEntry(end);
        rebuilt = true;
        m_loadChangedEntries = true;
      }
    }
    if (!rebuilt && convert) {
      const std::string before = GetEntryText(i);
      SetPath(i, path);
      // An entry that could not be rebuilt from its file (a locator, a file that is no track)
      // is carried over whole in the new version's grammar, so that it still reads after the
      // upgrade and the next save writes it intact.
      if (complete == 1 && GetEntryText(i) == before) SetEntry(i, &record);
    }
    m_version = loadedVersion;
  }
  if (convert) {
    m_version = kCurrentVersion;
    m_loadChangedEntries = true;
  }
}

int CSongList::ConvertOldList(SongListArchiveReader& archive, uint32_t count, const std::string& path) {
  if (path.empty() || count == 0) return 0;
  int inserted = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!archive.ReadU32(length)) break;
    if (length == 0) continue;
    if (length > archive.Remaining()) break;
    std::string entryPath(length, '\0');
    archive.ReadBytes(entryPath.data(), length);
    if (InsertPath(inserted, entryPath) != 0) {
      // A file that cannot be read now keeps its path as a missing file, which a later load
      // rebuilds once the file reads again; the conversion never drops a path.
      std::string text = "local|";
      AppendMissingFileFields(entryPath, text);
      InsertText(inserted, std::move(text));
    }
    ++inserted;
  }
  m_count = inserted;
  if (!m_readOnly) Save(&path, nullptr);
  return 1;
}

int CSongList::Save(const std::string* path, const std::string* name) {
  const std::string target = path ? *path : m_path;
  if (target.empty()) return 1;
  if (name) SetName(*name);
  const char* magic = m_version == 3 ? kMagicV3 : m_version == 4 ? kMagicV4 : kMagicV5;

  // One allocation for the whole file, kept for the thread's next save: a pool of thousands of
  // entries is megabytes, and fresh pages cost more than the copy.
  thread_local std::string buffer;
  SongListArchiveWriter archive(std::move(buffer));
  size_t estimate = 256 + 2 * m_EntryLen.size();
  for (const std::string& text : m_Entry) estimate += text.size() + 7;
  archive.Reserve(estimate);
  char nameField[kNameFieldSize] = {};
  SetFieldText(nameField, m_name);
  archive.WriteBytes(nameField, sizeof(nameField));
  archive.WriteBytes(magic, kMagicSize);
  archive.WriteU32(static_cast<uint32_t>(m_count));
  if (m_version == 4) {
    char text[kExtensionTextSize] = {};
    SetFieldText(text, m_extensionText);
    archive.WriteU32(m_extensionValue);
    archive.WriteBytes(text, sizeof(text));
  }
  // The lengths are written from a copy: a save leaves the list as it was, so that other
  // threads may read the list while it is written.
  const size_t count = static_cast<size_t>(m_count);
  std::vector<uint16_t> lengths = m_EntryLen;
  if (lengths.size() < count) lengths.resize(count);
  for (size_t i = 0; i < count; ++i) {
    lengths[i] = static_cast<uint16_t>(std::min<size_t>(m_Entry[i].size(), UINT16_MAX));
  }
  archive.WriteU16Array(lengths);
  archive.WriteTextArray(m_Entry);

  const bool written = platform::ReplaceFileContents(target, archive.Bytes());
  buffer = archive.TakeBytes();
  if (!written) return 1;
  if (path && m_path != *path) m_path = *path;
  return 0;
}

}  // namespace media

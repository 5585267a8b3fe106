#include "organizer/catalogue_list.h"

#include <algorithm>
#include <cstdio>

#include "media/text_field.h"
#include "foundation/file_tests.h"
#include "organizer/track_paths.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/registry_file.h"

namespace organizer {

void CatalogueList::LoadFile(const std::string& path, ListFileOwner owner) {
  m_filePath = path;
  m_writable = true;
  m_loaded = true;
  m_loadLeftChanges = false;
  const bool catalogues = owner == ListFileOwner::kCatalogue;
  // Not created here: a catalogue file appears with the first save that has something to hold,
  // so a first run cut short before it is offered again.
  if (catalogues && !platform::FileExists(path)) {
    RecomputeTotalTime();
    return;
  }
  // Only song-list files are moved aside: a damaged list of lists may name any file.
  const std::string extension = foundation::UpperExtension(path);
  const bool songListFile = extension == "QSL" || extension == "QSI";
  m_loaded = (catalogues ? Load(path) : Read(path)) == 0;
  m_loadLeftChanges = LoadChangedEntries();
  if (!m_loaded && LoadReadError() != 0) {
    // A failed open or read says nothing of the file: it stays as it is, and this process's
    // entries must not replace it.
    m_writable = false;
    platform::ReportFileNotReadNow(path, "song-list file", LoadReadError());
  } else if (!m_loaded && catalogues && songListFile) {
    m_writable = !platform::SetAsideUnreadableFile(path, "song-list file", "keeping the entries read intact").empty();
    m_loadLeftChanges = true;
  } else if (!m_loaded && !catalogues) {
    // The rest of a damaged file of the user's is still in it: what was read never replaces it.
    m_writable = false;
  }
  RecomputeTotalTime();
}

bool CatalogueList::SaveFile() {
  if (!m_writable) return false;
  if (Save(&m_filePath, nullptr) == 0) return true;
  std::fprintf(stderr, "tavoro: cannot write song-list file %s\n", m_filePath.c_str());
  return false;
}

std::string CatalogueList::EntryPath(int index) const {
  media::songlist_entry record{};
  GetEntry(index, record);
  if (record.path[0] != '\0') return std::string(media::FieldText(record.path));
  // A bare "local|PATH" entry: its path is stored as a full entry's fields are.
  GetEntryKind(index, record);
  return platform::StoredTextToAnsi(media::FieldText(record.path));
}

namespace {

// Starts the key of an entry whose path the code page cannot hold; no path starts with it.
constexpr char kStoredPathKeyMark = '\x01';

std::string_view StoredPathOf(const std::string& text) {
  if (std::optional<std::string_view> stored = media::StoredEntryPath(text)) return *stored;
  return std::string_view(text).substr(std::min(text.size(), text.find('|') + 1));  // a bare entry
}

}  // namespace

bool CatalogueList::HoldsEntryPathWhole(int index) const {
  const std::string_view stored = StoredPathOf(GetEntryText(index));
  return platform::StoredTextReadsWhole(stored) && platform::StoredTextToAnsi(stored) == EntryPath(index);
}

std::string CatalogueList::EntryKey(int index) const {
  if (HoldsEntryPathWhole(index)) return EntryPath(index);
  return kStoredPathKeyMark + std::string(StoredPathOf(GetEntryText(index)));
}

int32_t CatalogueList::EntryDuration(int index) const {
  media::songlist_entry record{};
  GetEntry(index, record);
  return record.duration;
}

int CatalogueList::RemoveEntriesAt(const std::vector<int>& ascending) {
  for (int index : ascending) SubtractFromTotalTime(EntryDuration(index));
  return RemoveEntries(ascending);
}

void CatalogueList::AppendBarePath(const std::string& path) { InsertEntryText(GetCount(), "local|" + path); }

void CatalogueList::SetBarePath(int index, const std::string& path) { SetEntryText(index, "local|" + path); }

void CatalogueList::InsertBarePath(int index, const std::string& path) { InsertEntryText(index, "local|" + path); }

void CatalogueList::InsertEntryFrom(int index, const CatalogueList& from, int fromIndex) {
  if (from.GetVersion() == GetVersion()) {
    InsertEntryText(index, from.GetEntryText(fromIndex));
    return;
  }
  media::songlist_entry entry{};
  from.GetEntry(fromIndex, entry);
  if (entry.path[0] == '\0') media::SetFieldText(entry.path, from.EntryPath(fromIndex));
  InsertEntry(index, &entry);
}

void CatalogueList::TakeContents(const CatalogueList& other) {
  Copy(other);
  m_filePath = other.m_filePath;
  m_writable = other.m_writable;
  ResetTotalTime();
  AddToTotalTime(other.GetTotalTime());
}

}  // namespace organizer

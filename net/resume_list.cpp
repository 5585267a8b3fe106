#include "net/resume_list.h"

#include <cstring>

#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "media/bookmark_store.h"
#include "media/file_probes.h"
#include "media/song_list.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"

namespace net {

namespace {

// Copies text into buffer when it fits with its terminator; its length + 1.
int CopyOut(const std::string& text, char* buffer, size_t length) {
  if (buffer && text.size() < length) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size() + 1);
}

std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind(platform::kPathSeparator);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == platform::kPathSeparator; }

// A song list named by an absolute value: the file the list itself keeps (a relative value
// names nothing certain, so nothing is done to a file by it).
bool IsListFile(const std::string& path) {
  return IsAbsolute(path) && platform::FileExists(path) && media::ClassifyFile(path) == media::kFileSongList;
}

// The track file was downloaded from locator (its resume text, compared without case).
bool TrackFileMatches(const std::string& path, const std::string& locator) {
  return media::IsPartialDownloadOf(path, &locator);
}

// A file name of the song-list folder that a pending list's file may take: the list's own file,
// else nothing that is there already (a list of the user's, another pending list of the same
// name) nor one of the organizer's or the bookmarks' own files, which they may write (or clear
// away) at any time.
bool IsFreeForList(const std::string& folder, const std::string& name, const std::string& ownPath) {
  if (folder + name == ownPath) return true;
  for (const char* reserved : {foundation::kCataloguePoolFileName, foundation::kCatalogueListsFileName, foundation::kCatalogueLockFileName,
                               media::kBookmarkFileName, media::kBookmarkTempFileName})
    if (platform::EqualsIgnoringAsciiCase(name, reserved)) return false;
  return !platform::NameTaken(folder + name);
}

}  // namespace

CResumeList::CResumeList(CAppProfile& profile) : m_profile(profile) { Clean(); }

CResumeList::CResumeList(const media::CSongList& list, CAppProfile& profile) : m_profile(profile) {
  Clean();
  m_list = std::make_unique<media::CSongList>(list);
  Refresh();
}

CResumeList::CResumeList(const std::string& listFile, CAppProfile& profile) : m_profile(profile) {
  Clean();
  m_list = std::make_unique<media::CSongList>();
  m_list->Load(listFile);
  Refresh();
  m_recordPath = listFile;
}

CResumeList::~CResumeList() { FreeSongList(); }

void CResumeList::Clean() {
  m_list.reset();
  m_fetchable = 0;
  m_current = -1;
  m_count = 0;
  m_listPath.clear();
  m_recordPath.clear();
  for (int n = 1;;) {
    const std::string path = GetRegisteredPath(n);
    if (path.empty()) break;
    if (IsAbsolute(path) && platform::FileExists(path)) {
      ++n;
      continue;
    }
    // The later values moved down: the same number is looked at again.
    RemoveValue(n, CountValues());
  }
}

void CResumeList::Refresh() {
  m_fetchable = 0;
  m_current = -1;
  m_count = 0;
  m_listPath.clear();
  if (!m_list) return;
  m_count = m_list->GetCount();
  m_fetchable = m_list->CountResumableEntries();
  m_listPath = m_list->GetPath();
  for (int i = 0; i < m_count; ++i) {
    if (m_list->IsResumableEntry(i)) {
      m_current = i;
      break;
    }
  }
}

std::string CResumeList::GetRegisteredPath(int n) const {
  if (n == 0) n = 1;
  return m_profile.GetProfileString(kResumableFilesSection, std::to_string(n).c_str(), "");
}

int CResumeList::GetRegisteredFile(char* buffer, size_t length, int n) const {
  const std::string path = GetRegisteredPath(n);
  return path.empty() ? 0 : CopyOut(path, buffer, length);
}

int CResumeList::CountValues() const {
  int n = 0;
  while (!GetRegisteredPath(n + 1).empty()) ++n;
  return n;
}

int CResumeList::GetNextNumber() const { return CountValues() + 1; }

bool CResumeList::WriteValue(int n, const std::string& path) {
  return m_profile.WriteProfileStringFlush(kResumableFilesSection, std::to_string(n).c_str(), path.c_str(), true);
}

bool CResumeList::DeleteValue(int n) {
  return m_profile.WriteProfileStringFlush(kResumableFilesSection, std::to_string(n).c_str(), nullptr, true);
}

int CResumeList::FindValue(const std::string& path) const {
  const std::string absolute = platform::AbsolutePath(path);
  if (absolute.empty()) return 0;
  for (int n = 1;; ++n) {
    const std::string value = GetRegisteredPath(n);
    if (value.empty()) return 0;
    if (value == absolute) return n;
  }
}

bool CResumeList::IsRegistered(const std::string& path) const { return FindValue(path) != 0; }

void CResumeList::Register(const std::string& path) {
  const std::string absolute = platform::AbsolutePath(path);
  if (absolute.empty() || FindValue(absolute) != 0) return;
  WriteValue(CountValues() + 1, absolute);
}

void CResumeList::Unregister(const std::string* path) {
  const int last = CountValues();
  const int k = path ? FindValue(*path) : (last >= 1 ? 1 : 0);
  if (k != 0) RemoveValue(k, last);
}

void CResumeList::RemoveValue(int k, int last) {
  const std::string removed = GetRegisteredPath(k);
  if (IsListFile(removed)) platform::DeleteFile(removed);
  DeleteValue(k);
  for (int j = k + 1; j <= last; ++j) MoveValueDown(j);
  if (last > k) DeleteValue(last);
}

void CResumeList::MoveValueDown(int j) {
  const std::string path = GetRegisteredPath(j);
  const std::string renamed = IsListFile(path) ? CopyListFileFor(path, j - 1) : path;
  if (renamed == path) {
    WriteValue(j - 1, path);
    return;
  }
  // The old file goes only once the store names the copy, so that whichever value it keeps (a
  // full disk refuses the write) names a file that is there.
  if (WriteValue(j - 1, renamed)) {
    platform::DeleteFile(path);
    return;
  }
  // The store may hold the copy's name in memory, to be written at its next flush: it takes the
  // old name back before the copy goes.
  WriteValue(j - 1, path);
  platform::DeleteFile(renamed);
}

std::string CResumeList::CopyListFileFor(const std::string& path, int number) {
  media::CSongList list;
  list.Load(path);
  // The list's name came with the list (a link document's title): it names a file of this folder
  // only as a plain file name.
  const std::string folder = platform::FolderOfPath(path);
  std::string name = platform::MakePlainFileName(list.GetName());
  if (name.empty() || name.find(kResumeListBaseName) != std::string::npos || !IsFreeForList(folder, name, path))
    name = kResumeListBaseName + std::to_string(number) + ExtensionOf(path);
  const std::string renamed = folder + name;
  // A list already under its new name stays where it is (a copy onto itself would lose it), as
  // does one whose new name another file holds.
  if (renamed == path || !IsFreeForList(folder, name, path) || !platform::CopyFile(path, renamed, true)) return path;
  // A copy whose new name could not be written in is still the list, under its old name.
  list.Save(&renamed, &name);
  return renamed;
}

bool CResumeList::HasPending() const { return m_list && m_fetchable > 0 && m_count >= 2; }

int CResumeList::GetCurrentPath(char* buffer, size_t length) const {
  if (!m_list || m_current < 0) return 0;
  // The path comes first in an entry: an entry whose later fields are short still names it.
  media::songlist_entry record{};
  m_list->GetEntry(m_current, record);
  if (record.path[0] == '\0') return 0;
  return CopyOut(std::string(record.path, strnlen(record.path, sizeof record.path)), buffer, length);
}

void CResumeList::SetCurrentAndAdvance(const std::string& path) {
  if (!m_list) return;
  if (const int entry = EntryDownloadedInto(path); entry >= 0) m_current = entry;
  if (m_current >= 0) m_list->SetPath(m_current, path);
  const std::string listPath = m_listPath;
  Refresh();
  m_listPath = listPath;
}

bool CResumeList::GetListPath(std::string& path) const {
  path = m_listPath;
  return !m_listPath.empty();
}

int CResumeList::EntryDownloadedInto(const std::string& partialPath) const {
  int firstToFetch = -1;
  for (int i = 0; i < m_count; ++i) {
    media::songlist_entry record{};
    m_list->GetEntry(i, record);
    const std::string path(record.path, strnlen(record.path, sizeof record.path));
    if (path == partialPath) return i;
    if (record.kind != media::kEntryRemote) continue;
    if (TrackFileMatches(partialPath, path)) return i;
    if (firstToFetch < 0 && m_list->IsResumableEntry(i)) firstToFetch = i;
  }
  // A file not made yet, or of no locator: a partial file of the list is continued under its own
  // name, so while the current entry is one, it was left for later and the download comes from
  // the first entry still to fetch from its server.
  if (m_current >= 0) {
    media::songlist_entry current{};
    m_list->GetEntry(m_current, current);
    if (current.kind == media::kEntryLocal) return firstToFetch;
  }
  return -1;
}

std::string CResumeList::FreeListFileName(const std::string& folder) const {
  // A list kept under an older number (its renumbering could not finish) is never written over.
  int number = GetNextNumber();
  while (platform::NameTaken(folder + kResumeListBaseName + std::to_string(number) + ".qsl")) ++number;
  return kResumeListBaseName + std::to_string(number) + ".qsl";
}

bool CResumeList::SaveAsResumeList(const std::string& partialPath) {
  if (!m_list) return false;
  m_listPath.clear();
  // The partial file takes the place of the entry it is downloaded from. That is the current
  // entry, unless the user left a partial file of the list for later: the current entry is then
  // that file, which the list passed over and which keeps its place. (The file is made after it
  // is named here.)
  if (!partialPath.empty()) {
    if (const int entry = EntryDownloadedInto(partialPath); entry >= 0) m_current = entry;
  }
  // A list saved before its first download began has no partial file to name yet.
  if (m_current >= 0 && !partialPath.empty()) m_list->SetPath(m_current, partialPath);
  std::string folder;
  if (!foundation::GetSongListDir(folder)) return false;
  platform::CreateFolderTree(folder);
  // A list saved before is saved again in its own file; a new one is named after the list unless
  // that name is taken, keeping its own name inside.
  std::string name = platform::MakePlainFileName(m_list->GetName());
  std::string path = m_recordPath;
  if (path.empty()) path = folder + (!name.empty() && IsFreeForList(folder, name, std::string()) ? name : FreeListFileName(folder));
  if (name.empty()) name = path.substr(platform::FolderOfPath(path).size());
  if (m_list->Save(&path, &name) != 0) return false;
  m_listPath = m_recordPath = path;
  Register(path);
  return true;
}

int CResumeList::SaveAs(std::string& path, const SaveListDialog& dialog) {
  if (!m_list || m_list->GetCount() <= 1) return 0;
  if (!m_listPath.empty()) Unregister(&m_listPath);
  m_recordPath.clear();
  return dialog ? dialog(*m_list, path) : 0;
}

int CResumeList::FindByTrack(char* buffer, size_t length, const std::string& locator) const {
  if (locator.empty()) return 0;
  if (m_list) {
    for (int i = 0; i < m_list->GetCount(); ++i) {
      media::songlist_entry record{};
      m_list->GetEntry(i, record);
      const std::string path(record.path, strnlen(record.path, sizeof record.path));
      if (!path.empty() && TrackFileMatches(path, locator)) return CopyOut(path, buffer, length);
    }
  }
  for (int n = 1;; ++n) {
    const std::string path = GetRegisteredPath(n);
    if (path.empty()) return 0;
    if (TrackFileMatches(path, locator)) return CopyOut(path, buffer, length);
  }
}

void CResumeList::FreeSongList() {
  m_list.reset();
  m_fetchable = 0;
  m_current = -1;
  m_count = 0;
}

int MigrateResumableFiles(CAppProfile& profile) {
  const std::string old = profile.GetProfileString(kResumableFilesSection, "File001", "");
  profile.WriteProfileStringFlush(kResumableFilesSection, "File001", nullptr, true);
  if (!old.empty()) profile.WriteProfileStringFlush(kResumableFilesSection, "1", old.c_str(), true);
  return 1;
}

}  // namespace net

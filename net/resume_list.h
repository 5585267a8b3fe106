#pragma once
// CResumeList: the downloads still to finish, remembered across runs in the profile section
// "Resumable Files" as values "1", "2", ... (numbered without gaps; the first missing number
// ends the list), each the path of a partial track file or of a saved list of pending
// downloads. For a track-list download it also holds that list and its current entry.
//
// Every value is an absolute path: a path is made absolute when it is registered or looked up,
// so that another process, started in another folder, finds the same file. Paths are compared
// exactly (file names differ by letter case here); locators without case. Every constructor
// first drops the values whose file is gone, and relative values an older version left (they
// name no file for certain; the files themselves are left alone).
//
// Threads: the user-interface thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CAppProfile;

namespace media {
class CSongList;
}

namespace net {

inline constexpr const char* kResumableFilesSection = "Resumable Files";
inline constexpr const char* kResumeListBaseName = "resumeDownloadList";

class CResumeList {
 public:
  // Only the registered values (no pending list).
  explicit CResumeList(CAppProfile& profile);
  // Keeps a copy of the list of a track-list download.
  CResumeList(const media::CSongList& list, CAppProfile& profile);
  // Loads the list of a track-list download from its file.
  CResumeList(const std::string& listFile, CAppProfile& profile);
  ~CResumeList();
  CResumeList(const CResumeList&) = delete;
  CResumeList& operator=(const CResumeList&) = delete;

  // Value n (1 for n 0): its length + 1, copied into buffer when given and it fits; 0 when
  // there is no such value.
  int GetRegisteredFile(char* buffer, size_t length, int n) const;
  std::string GetRegisteredPath(int n) const;
  // The first number without a value.
  int GetNextNumber() const;
  // Adds path, made absolute, under the next number unless a value equals it.
  void Register(const std::string& path);
  // Removes the value equal to path made absolute (value 1 for null) and moves the later ones
  // down; a list file named by the removed value is deleted, one moved down is renamed after
  // its number.
  void Unregister(const std::string* path);
  // True when a value equals path made absolute.
  bool IsRegistered(const std::string& path) const;

  // A pending list with at least two entries of which one can still be fetched.
  bool HasPending() const;
  // The current entry's path: its length + 1, copied when it fits; 0 without one.
  int GetCurrentPath(char* buffer, size_t length) const;
  // The current entry becomes the local file path; the next fetchable entry becomes current.
  void SetCurrentAndAdvance(const std::string& path);
  // False when the list has no file path.
  bool GetListPath(std::string& path) const;
  // Saves the pending list, its current entry pointing at the partial file (none for an empty
  // path), into the song-list folder and registers it. False when the folder cannot be named or the save fails.
  bool SaveAsResumeList(const std::string& partialPath);
  // The dialog that lets the user save a list: 1 and the chosen path, or 0.
  using SaveListDialog = std::function<int(media::CSongList& list, std::string& path)>;
  // For a list of more than one entry: forgets its resume file and lets the user save the
  // list under a name of their own. 1 with path when saved.
  int SaveAs(std::string& path, const SaveListDialog& dialog);
  // The partial file of a track: an entry of the pending list, else a registered value, that
  // was downloaded from locator. Its length + 1, copied when it fits; 0 when none.
  int FindByTrack(char* buffer, size_t length, const std::string& locator) const;
  void FreeSongList();

  media::CSongList* GetSongList() const { return m_list.get(); }
  int GetFetchableCount() const { return m_fetchable; }
  int GetCurrentIndex() const { return m_current; }

 private:
  void Clean();
  void Refresh();
  int CountValues() const;
  // The number of the value equal to path made absolute; 0 without one.
  int FindValue(const std::string& path) const;
  // Removes value k of last and moves the later ones down.
  void RemoveValue(int k, int last);
  bool WriteValue(int n, const std::string& path);
  bool DeleteValue(int n);
  // Value j becomes value j - 1; a list file it names is renamed for its new number.
  void MoveValueDown(int j);
  // The entry of the pending list that partialPath is downloaded from: the entry that names it,
  // else the one whose locator the file was downloaded from, else, while the current entry is a
  // partial file left for later, the first entry still to fetch from its server; -1 for none
  // (the current entry is it).
  int EntryDownloadedInto(const std::string& partialPath) const;
  // "resumeDownloadListN.qsl" for the next number N whose file is not in folder yet.
  std::string FreeListFileName(const std::string& folder) const;
  // Copies list file path to its name for number and saves it there under that name: the
  // copy's path, or path itself when the name is its own already or the copy failed.
  std::string CopyListFileFor(const std::string& path, int number);

  CAppProfile& m_profile;
  std::unique_ptr<media::CSongList> m_list;
  int m_fetchable = 0;
  int m_current = -1;
  int m_count = 0;
  std::string m_listPath;
  // The pending list's own file once it has one (saved, or loaded from it).
  std::string m_recordPath;
};

// Start-up: the older single value "File001" becomes value "1". Returns 1.
int MigrateResumableFiles(CAppProfile& profile);

}  // namespace net

#pragma once
// The "Save Songlist As" dialog: asks where to save a song list, saves it there under the
// file's title as its name, and hands the saved file to the organizer's track lists when an
// organizer is there to take it.
//
// SaveSongListAs is a template over the list type so that this layer needs nothing of the
// song lists themselves: any list with GetName() and Save(const std::string* path, const
// std::string* name) returning 0 on success will do.
#include <functional>
#include <string>

#include "framework/track_list_save_failure.h"
#include "platform/file_system.h"

namespace framework {

class CWnd;

inline constexpr unsigned kIdsSaveSongListAs = 1364;  // "Save Songlist As"
inline constexpr unsigned kIdsSongListFilter = 3062;  // "Songlist (*.qsl)||"

// Takes each song list the dialog saved; the organizer installs it while its window exists and
// removes it (an empty function) when the window goes.
using SavedTrackListHandler = std::function<void(const std::string& path)>;
void SetSavedTrackListHandler(SavedTrackListHandler handler);
void HandOverSavedTrackList(const std::string& path);

// The name the dialog suggests for a list: empty for the list of pending downloads, else the
// name with the characters file names cannot hold replaced by underscores.
std::string SuggestedSongListFileName(const std::string& listName);
// The dialog itself, starting in folder (empty: the current folder): 1 and the path chosen, or 0.
int AskSongListPath(CWnd* owner, const std::string& listName, const std::string& folder, std::string& path);
// The file's title: its name without folder and extension.
std::string FileTitleOf(const std::string& path);

// 1 with path set when the list was saved where the user chose; 0 when the dialog was
// cancelled (a list whose file was not written is not handed over). A save that fails is told
// with its path and the dialog asks again, starting in the folder the user chose (when it is
// one), so that the list is kept until it is written or the user gives it up.
template <class SongList>
int SaveSongListAs(SongList& list, std::string& path, const std::string& songListFolder = {}, CWnd* owner = nullptr) {
  std::string folder = songListFolder;
  for (;;) {
    std::string chosen;
    if (AskSongListPath(owner, list.GetName(), folder, chosen) == 0) return 0;
    const std::string title = FileTitleOf(chosen);
    if (list.Save(&chosen, &title) == 0) {
      path = chosen;
      HandOverSavedTrackList(chosen);
      return 1;
    }
    ReportTrackListNotSaved(chosen);
    if (const std::string chosenFolder = platform::FolderOfPath(chosen); platform::FolderExists(chosenFolder))
      folder = chosenFolder;
  }
}

}  // namespace framework

/*
 * Supports the SaveSongListAs template. A handler guarded by a mutex receives each saved list. The
 * suggested name and the file title are derived from strings, and the file dialog takes its filter
 * and title from string resources.
 */
#include "framework/save_song_list_dialog.h"


#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "platform/file_system.h"
#include "platform/mutex.h"

namespace framework {
namespace {

constexpr const char* kPendingDownloadsName = "resumeDownloadList";

platform::Mutex g_handlerLock;
SavedTrackListHandler g_handler GUARDED_BY(g_handlerLock);

}  // namespace

void SetSavedTrackListHandler(SavedTrackListHandler handler) {
  platform::MutexLock lock(g_handlerLock);
  g_handler = std::move(handler);
}

void HandOverSavedTrackList(const std::string& path) {
  SavedTrackListHandler handler;
  {
    platform::MutexLock lock(g_handlerLock);
    // The handler runs on a copy after the lock is released, so it may itself set or clear the
    // handler, and clearing it meanwhile does not end the call in progress.
    handler = g_handler;
  }
  if (handler) handler(path);
}

std::string SuggestedSongListFileName(const std::string& listName) {
  // A name that merely contains this marker, not only one equal to it, gets no suggestion.
  if (listName.find(kPendingDownloadsName) != std::string::npos) return std::string();
  std::string name = listName;
  platform::ReplaceCharactersNotAllowedInFileNames(name);
  return name;
}

std::string FileTitleOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // The dot > 0 test keeps a name that starts with a dot whole: "/a/.qsl" stays ".qsl", while
  // "/a/rock.v1.qsl" gives "rock.v1".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

int AskSongListPath(CWnd* owner, const std::string& listName, const std::string& folder, std::string& path) {
  std::string filter;
  std::string title;
  // An absent string leaves the filter or title empty, since LoadString clears its output first.
  LoadString(kIdsSongListFilter, filter);
  LoadString(kIdsSaveSongListAs, title);
  CFileDialog dialog(false, "qsl", SuggestedSongListFileName(listName),
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER, filter, owner);
  dialog.SetTitle(title);
  if (!folder.empty()) dialog.SetInitialFolder(folder);
  // Any result other than IDOK counts as a cancel, and path is left unchanged.
  if (dialog.DoModal() != IDOK) return 0;
  path = dialog.GetPathName();
  return 1;
}

}  // namespace framework

// The listener's resume list: the registered partial downloads, and the pending list of a
// track-list download while one runs. Calls that only touch the registered files use a
// list made for the call.
#include <cstring>

#include "app/player_listener.h"
#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "framework/message_box.h"
#include "framework/save_song_list_dialog.h"
#include "media/file_probes.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "net/resume_list.h"
#include "resources/player_string_ids.h"

namespace app {

namespace {

// The buffer the resume paths are handled in.
constexpr size_t kResumePathBuffer = 260;

void ShowSaveFailed() { framework::AfxMessageBox(IDS_SAVE_DOWNLOAD_LIST_FAILED); }

// A registered list is the one being downloaded only when each of its partial files was
// downloaded from the new list's entry in its place (or is that entry): the list's entries that
// are files are passed over by the comparison of lists, and a list stopped in its last track has
// nothing else, so it would be taken for any list of its length.
bool PartialFilesBelongTo(const media::CSongList& saved, const media::CSongList& list) {
  for (int i = 0; i < saved.GetCount() && i < list.GetCount(); ++i) {
    media::songlist_entry mine{}, theirs{};
    saved.GetEntry(i, mine);
    list.GetEntry(i, theirs);
    if (mine.kind != media::kEntryLocal) continue;
    const std::string path(media::FieldText(mine.path)), other(media::FieldText(theirs.path));
    if (path == other || !media::IsPartialDownloadOf(path)) continue;
    if (!media::IsPartialDownloadOf(path, &other)) return false;
  }
  return true;
}

}  // namespace

int CPlayerListener::GetResumeFile(char* buffer, size_t length) {
  char path[kResumePathBuffer] = {};
  int size = 0;
  if (m_resumeList) {
    size = m_resumeList->GetCurrentPath(path, sizeof path);
  } else {
    net::CResumeList registered(CAppProfile::Program());
    size = registered.GetRegisteredFile(path, sizeof path, 0);
  }
  if (size <= 0 || static_cast<size_t>(size) > sizeof path) return size > 0 ? size : 0;
  if (buffer && static_cast<size_t>(size) <= length) std::memcpy(buffer, path, static_cast<size_t>(size));
  return size;
}

int CPlayerListener::RegisterResumeFile(const std::string& path) {
  if (!m_resumeList) {
    net::CResumeList(CAppProfile::Program()).Register(path);
    return 0;
  }
  // In a track-list download the list's saved file names the partial file from the start, so
  // that an end of the player before the track's own end (a logout, a kill) leaves it to resume,
  // as a single download's registration does. The list stays the one being downloaded.
  if (!m_resumeList->SaveAsResumeList(path)) ShowSaveFailed();
  return 0;
}

int CPlayerListener::FindResumeFile(char* buffer, size_t length, const std::string& locator) {
  if (m_resumeList) return m_resumeList->FindByTrack(buffer, length, locator);
  return net::CResumeList(CAppProfile::Program()).FindByTrack(buffer, length, locator);
}

int CPlayerListener::UpdateResumeList(const std::string& path, int finished) {
  if (!m_resumeList) {
    net::CResumeList(CAppProfile::Program()).Unregister(&path);
    return 0;
  }
  if (finished) {
    std::string listPath;
    if (m_resumeList->GetListPath(listPath)) m_resumeList->Unregister(&listPath);
    m_resumeList.reset();
  } else {
    m_resumeList->SetCurrentAndAdvance(path);
  }
  return 0;
}

int CPlayerListener::SaveResumeListAs(char* path, size_t length) {
  if (!m_resumeList) return 0;
  std::string chosen;
  // The dialog starts in the song-list folder, where the player keeps its lists.
  std::string folder;
  if (!foundation::GetSongListDir(folder)) folder.clear();
  const int saved = m_resumeList->SaveAs(chosen, [&folder](media::CSongList& list, std::string& out) {
    return framework::SaveSongListAs(list, out, folder);
  });
  m_resumeList.reset();
  if (saved && path && chosen.size() < length) std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return 1;
}

int CPlayerListener::SaveResumeList(const std::string& path) {
  if (m_resumeList) {
    if (!m_resumeList->SaveAsResumeList(path)) ShowSaveFailed();
    m_resumeList.reset();
  } else {
    net::CResumeList(CAppProfile::Program()).Register(path);
  }
  return 0;
}

std::unique_ptr<media::CSongList> CPlayerListener::TakenUpList() const {
  const media::CSongList* saved = m_resumeTakenUp && m_resumeList ? m_resumeList->GetSongList() : nullptr;
  if (!saved || saved->CountResumableEntries() == 0) return nullptr;
  return std::make_unique<media::CSongList>(*saved);
}

int CPlayerListener::FreeResumeList() {
  if (m_resumeList) m_resumeList->FreeSongList();
  return 0;
}

int CPlayerListener::BeginListDownload(media::CSongList* list) {
  if (!list) return 1;
  std::string found;
  {
    net::CResumeList registered(CAppProfile::Program());
    for (int n = 1;; ++n) {
      const std::string path = registered.GetRegisteredPath(n);
      if (path.empty()) break;
      if (media::ClassifyFile(path) != media::kFileSongList) continue;
      media::CSongList saved;
      saved.Load(path);
      if (saved.IsSameAs(*list) && PartialFilesBelongTo(saved, *list)) {
        found = path;
        break;
      }
    }
  }
  m_resumeList.reset();
  m_resumeTakenUp = false;
  if (!found.empty()) {
    m_resumeList = std::make_unique<net::CResumeList>(found, CAppProfile::Program());
    m_resumeTakenUp = true;
  } else {
    m_resumeList = std::make_unique<net::CResumeList>(*list, CAppProfile::Program());
    if (!m_resumeList->SaveAsResumeList(std::string())) ShowSaveFailed();
  }
  return m_resumeList ? 0 : 1;
}

}  // namespace app

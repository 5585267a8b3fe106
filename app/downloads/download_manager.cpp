#include "app/downloads/download_manager.h"

#include <cstdio>
#include <cstring>

#include "app/downloads/download_file_dlg.h"
#include "app/downloads/download_host.h"
#include "app/downloads/download_progress_dlg.h"
#include "app/downloads/download_registration.h"
#include "app/downloads/download_target_name.h"
#include "app/downloads/pending_download.h"
#include "app/downloads/resume_download_dlg.h"
#include "app/error_texts.h"
#include "engine/engine_errors.h"
#include "engine/media_kinds.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "foundation/file_tests.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "resources/download_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

using engine::kContentDownload;
using engine::kItemTitle;
constexpr size_t kMaxTitle = 259;
constexpr size_t kPathBufferSize = 260;
constexpr int64_t kLeastSpace = 1024;
// OFN_EXPLORER, OFN_PATHMUSTEXIST, OFN_EXTENSIONDIFFERENT, OFN_HIDEREADONLY, OFN_OVERWRITEPROMPT.
constexpr unsigned kSaveFlags = 0x80C06;

// True, with its path, when media goes on with a partial download.
bool ResumesPartialFile(engine::CMediaNode* media, std::string* path) {
  return media && media->GetResumeFilePath(path) == 0 && !path->empty();
}

}  // namespace

CDownloadManager::CDownloadManager(DownloadHost* host) : m_host(host) {}

CDownloadManager::~CDownloadManager() {
  m_progress.reset();
  m_retired.clear();
  AbandonDownload();
}

void CDownloadManager::AbandonDownload() {
  if (!m_busy) return;
  m_busy = false;
  if (m_progress) m_progress->Shut();
  // A song file's partial file can never be finished: it goes, as on Cancel. A session's stays
  // registered for the next start.
  if (!m_resumable) {
    if (m_media) m_media->StopDownload();
    platform::DeleteFile(m_target);
  }
  m_media = nullptr;
}

framework::CWnd* CDownloadManager::MainWindow() { return m_host->MainWindow(); }
bool CDownloadManager::IsListDownload() { return m_host->IsListDownload(); }

int CDownloadManager::GetProgress() { return m_media ? m_media->GetDownloadProgress() : 0; }

uint64_t CDownloadManager::GetBytesWritten() {
  const int written = m_media ? m_media->GetDownloadBytesWritten() : 0;
  return written > 0 ? static_cast<uint64_t>(static_cast<uint32_t>(written)) : 0;
}

uint64_t CDownloadManager::GetTotal() {
  const int total = m_media ? m_media->GetDownloadTotal() : 0;
  return total > 0 ? static_cast<uint64_t>(static_cast<uint32_t>(total)) : 0;
}

bool CDownloadManager::IsSession() {
  int content = 0;
  return m_media && m_media->GetContentType(&content) == 0 && content == kContentDownload;
}

void CDownloadManager::ResetListChoice() {
  m_askListFolder = true;
  m_listPromptPending = true;
  m_listFolder.clear();
}

void CDownloadManager::RetireProgressDialog() {
  std::erase_if(m_retired, [](const std::unique_ptr<CDownloadProgressDlg>& dialog) { return !dialog->IsInHandler(); });
  if (!m_progress) return;
  if (m_progress->IsInHandler()) m_retired.push_back(std::move(m_progress));
  m_progress.reset();
}

int CDownloadManager::StartDownload(engine::CMediaNode* media, int ask) {
  if (m_busy) {
    framework::AfxMessageBox(IDS_DOWNLOAD_BUSY, framework::MB_OK);
    return 0;
  }
  if (!media) return 0;
  m_busy = true;
  m_media = media;
  // Nothing is written until a target is chosen and the download begins: a media object closed
  // under this start's questions (a track list moving on to its next track) ends the start
  // through AbandonDownload with nothing to delete, an earlier download's file least of all. The
  // object is not touched again then.
  m_target.clear();
  m_resumable = true;
  auto closedMeanwhile = [this, media] { return m_media != media; };
  int index = 0;
  if (ask) {
    CDownloadFileDlg dialog(media, MainWindow());
    const bool chosen = dialog.DoModal() == framework::IDOK;
    if (closedMeanwhile()) return 0;
    if (!chosen) {
      m_busy = false;
      return 0;
    }
    if (dialog.GetChosenIndex() >= 0) index = dialog.GetChosenIndex();
  }
  const int64_t needed = media->GetDownloadSpaceNeeded(index);

  if (m_host->IsListDownload()) {
    if (m_askListFolder && m_listFolder.empty() && m_listPromptPending) {
      char question[1024];
      std::snprintf(question, sizeof question, framework::LoadText(IDS_LIST_DOWNLOAD_FOLDER_PROMPT).c_str(), m_host->ListEntryCount(),
                    m_host->DownloadFolder().c_str());
      if (framework::AfxMessageBox(question, framework::MB_YESNO | framework::MB_ICONQUESTION,
                                   IDS_LIST_DOWNLOAD_FOLDER_PROMPT) == framework::IDYES)
        m_askListFolder = false;
      m_listPromptPending = false;
      if (closedMeanwhile()) return 0;
    }
    if (!m_listFolder.empty() || !m_askListFolder) MakeNameFromSong();
  }

  std::string partial;
  const bool resumes = ResumesPartialFile(media, &partial);
  bool ready = resumes ? TakePartialFile(partial, needed) : ChooseTarget(needed);
  if (closedMeanwhile()) return 0;
  bool unopened = false;
  while (ready) {
    media->Stop();
    RetireProgressDialog();
    m_progress = std::make_unique<CDownloadProgressDlg>(this);
    const int started = media->StartDownload(index, m_target, 1);
    if (started == 0) {
      // Read now: at the end the media object may be gone.
      m_resumable = IsSession();
      if (framework::CWnd* main = MainWindow(); main && main->m_hWnd) main->EnableWindow(false);
      m_progress->Create(MainWindow());
      return 1;
    }
    m_progress.reset();
    if (started == engine::kErrFileOpenFailed && !resumes) {
      // A target that cannot be written (a folder without the right, a name a folder has) is
      // told by its name, and the user picks another, as after a full volume.
      ReportUnopenedTarget(started);
      unopened = true;
      m_target.clear();
      ready = ChooseTarget(needed);
      if (closedMeanwhile()) return 0;
      continue;
    }
    // A download that could not begin would leave its dialog waiting for ever: it is
    // reported and the manager goes back to idle.
    media->StopDownload();
    m_busy = false;
    engine::CServiceBase* hooks = m_host->ResumeHooks();
    if (m_host->IsListDownload()) EndListWithoutTarget(hooks);
    if (hooks) hooks->OnError(media, started);
    return 0;
  }
  media->StopDownload();
  m_busy = false;
  // No other target after one that could not be opened: the list ends as when its entry could
  // not begin (the box has said why).
  if (unopened && m_host->IsListDownload()) EndListWithoutTarget(m_host->ResumeHooks());
  return 0;
}

bool CDownloadManager::ChooseTarget(int64_t needed) {
  bool enough = false;
  if (!m_target.empty()) {
    enough = CheckDiskSpace(m_target, needed);
    if (!enough) framework::AfxMessageBox(IDS_NOT_ENOUGH_SPACE, framework::MB_OK);
  }
  while (m_target.empty() || !enough) {
    // The media object was closed under the last question: nothing is left to ask about.
    if (!m_busy) return false;
    if (!AskTargetFile()) {
      m_target.clear();
      return false;
    }
    enough = CheckDiskSpace(m_target, needed);
    if (!enough) framework::AfxMessageBox(IDS_NOT_ENOUGH_SPACE, framework::MB_OK);
  }
  return true;
}

bool CDownloadManager::TakePartialFile(const std::string& partial, int64_t needed) {
  m_target = partial;
  const bool enough = CheckDiskSpace(m_target, needed);
  if (!enough) framework::AfxMessageBox(IDS_NOT_ENOUGH_SPACE, framework::MB_OK);
  return enough;
}

void CDownloadManager::ReportUnopenedTarget(int code) {
  // A session registered its target as one to resume before opening it: nothing is there to
  // resume. (A list's entries are kept by the list, not registered one by one.)
  engine::CServiceBase* hooks = m_host->ResumeHooks();
  if (hooks && IsSession() && !m_host->IsListDownload()) hooks->UpdateResumeList(m_target, 1);
  const unsigned id = ErrorTextId(code);
  framework::AfxMessageBox(framework::LoadText(id) + "\n\n" + m_target, framework::MB_OK, id);
}

std::string CDownloadManager::SongFileName() {
  std::string title;
  if (m_media) {
    const int length = m_media->GetTextItem(kItemTitle, nullptr, 0);
    if (length > 0) {
      std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
      if (m_media->GetTextItem(kItemTitle, buffer.data(), buffer.size()) > 0)
        title.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
  }
  title.resize(platform::AnsiCutLength(title, kMaxTitle));
  return DownloadFileName(title, framework::LoadText(IDS_DEFAULT_DOWNLOAD_NAME));
}

void CDownloadManager::MakeNameFromSong() {
  std::string partial;
  if (ResumesPartialFile(m_media, &partial)) return;
  if (m_listFolder.empty()) m_listFolder = platform::WithTrailingSeparator(m_host->DownloadFolder());
  platform::CreateFolderTree(m_listFolder);
  m_target = FirstFreeNumberedPath(m_listFolder + SongFileName());
}

bool CDownloadManager::AskTargetFile() {
  framework::CFileDialog dialog(false, "VQT", SongFileName(), kSaveFlags, framework::LoadText(IDS_TRACK_SAVE_FILTER), MainWindow());
  dialog.SetInitialFolder(m_host->DownloadFolder());
  if (dialog.DoModal() != framework::IDOK || dialog.GetPathName().empty()) return false;
  m_target = WithTrackExtension(dialog.GetPathName());
  m_listFolder = platform::FolderOfPath(m_target);
  return true;
}

bool CDownloadManager::CheckDiskSpace(const std::string& path, int64_t needed) {
  if (needed < 0) needed = 0;
  if (const std::optional<uint64_t> size = platform::FileSize(path)) {
    needed -= static_cast<int64_t>(*size);
    if (needed < kLeastSpace) needed = kLeastSpace;
  }
  return foundation::HasEnoughDiskSpace(path, static_cast<uint64_t>(needed)) == 1;
}

void CDownloadManager::OnMediaReport() {
  if (m_busy && m_progress && !m_progress->IsCancelled() && GetProgress() >= 100) m_progress->Tick();
}

void CDownloadManager::EndDownload(int reason) {
  int content = 0;
  if (m_media) {
    if (reason == kResumeLater || reason == kCancel) m_media->StopDownload();
    m_media->GetContentType(&content);
  }
  m_busy = false;
  if (m_progress) m_progress->Shut();
  engine::CServiceBase* hooks = m_host->ResumeHooks();
  const std::string target = m_target;

  if (reason == kResumeLater || reason == kCancel) {
    ResetListChoice();
    if (reason == kCancel) {
      platform::DeleteFile(target);
      if (hooks) hooks->UpdateResumeList(target, 1);
    } else {
      if (hooks) hooks->SaveResumeList(target);
      m_host->ClearTrackList();
    }
    m_media = nullptr;
    if (content == kContentDownload) m_host->CloseMedia();
    m_host->Invalidate();
    return;
  }

  RegisterDownloadedFile();
  if (hooks) hooks->UpdateResumeList(target, 0);
  m_media = nullptr;
  if (m_host->RemoveEntryAndPlayNext()) return;
  OfferPendingOrOpen();
}

void CDownloadManager::EndListWithoutTarget(engine::CServiceBase* hooks) {
  // As a list kept for later, but no partial file took the entry's place: the listener's list is
  // saved as it stands and let go, so that no later download lands in it.
  ResetListChoice();
  if (hooks) hooks->SaveResumeList(std::string());
  m_host->ClearTrackList();
}

void CDownloadManager::OfferPendingOrOpen() {
  engine::CServiceBase* hooks = m_host->ResumeHooks();
  const std::string target = m_target;
  ResetListChoice();
  m_host->ClearTrackList();
  char listPath[kPathBufferSize] = {};
  if (!hooks || hooks->SaveResumeListAs(listPath, sizeof listPath) != 1) listPath[0] = '\0';
  const std::string savedList(listPath, strnlen(listPath, sizeof listPath));

  const std::string pending = PendingDownloadPath(hooks);
  if (!pending.empty()) {
    CResumeDownloadDlg dialog(IDS_PENDING_DOWNLOAD, MainWindow());
    const int answer = dialog.DoModal();
    if (answer == framework::IDOK) {
      ResumePendingDownload(*m_host, pending);
      return;
    }
    if (answer == IDC_CANCEL_DOWNLOAD) DropPendingDownload(hooks, pending);
  }
  if (!savedList.empty()) {
    m_host->AddToRecentFiles(savedList);
    m_host->OpenTrackListFile(savedList);
    if (hooks) hooks->FreeResumeList();
    return;
  }
  m_host->AddToRecentFiles(target);
  m_host->OpenItem(target);
}

void CDownloadManager::RegisterDownloadedFile() {
  framework::CWnd* main = MainWindow();
  RegisterDownloadedTrack(m_target, main ? main->m_hWnd : nullptr);
}

}  // namespace app

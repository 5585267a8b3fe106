// The player engine: lifetime, opening media, what follows a change of media object, and the
// protocol rollover.
#include "app/engine/player_engine.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <chrono>
#include <memory>
#include <vector>

#include "app/engine/display_text.h"
#include "app/dialogs/media_dialog_guard.h"
#include "app/dialogs/select_audio_image_dlg.h"
#include "app/downloads/download_manager.h"
#include "app/downloads/download_registration.h"
#include "app/engine/player_download_host.h"
#include "app/player_errors.h"
#include "app/downloads/pending_download.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "app/downloads/resume_download_dlg.h"
#include "app/downloads/server_track_resume.h"
#include "app/test_trace.h"
#include "app/track_list_import_run.h"
#include "engine/media_kinds.h"
#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "foundation/file_or_url.h"
#include "foundation/player_settings.h"
#include "foundation/url_scheme.h"
#include "foundation/file_tests.h"
#include "framework/key_state.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
#include "media/bookmark_store.h"
#include "media/file_probes.h"
#include "media/song_list.h"
#include "media/track_file_source.h"
#include "organizer/import_lines.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_title.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "resources/download_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

CPlayerEngine* g_engine = nullptr;

constexpr size_t kFixedStringSize = 64;
constexpr size_t kTitleBufferSize = 260;
using engine::kContentDownload;
using engine::kContentNoResume;
using engine::kSourceStream;
using engine::kSourceUnusable;

std::string FixedString(unsigned id) {
  return framework::LoadText(id).substr(0, kFixedStringSize - 1);
}

// Content type 7 is a download; with alsoEight, type 8 counts too (neither resumes nor plays
// when opened).
bool IsDownloadContent(engine::CMediaNode* media, bool alsoEight) {
  int content = 0;
  media->GetContentType(&content);
  return content == kContentDownload || (alsoEight && content == kContentNoResume);
}

}  // namespace

CPlayerEngine* PlayerEngine() { return g_engine; }
void SetPlayerEngine(CPlayerEngine* engine) { g_engine = engine; }

CPlayerEngine::CPlayerEngine(PlayerEngineHost* host)
    : m_host(host),
      m_missingText(FixedString(IDS_MISSING_FILE)),
      m_playingText(FixedString(IDS_PLAYING)),
      m_readyText(FixedString(framework::AFX_IDS_IDLEMESSAGE)),
      m_downloadingText(FixedString(IDS_DOWNLOADING)),
      m_random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

CPlayerEngine::~CPlayerEngine() {
  // The manager's progress dialog goes before the media it watches.
  m_downloadManager.reset();
  if (m_face) DeleteElements();
  m_window = nullptr;
  CloseMedia();
  if (m_host) m_host->ForgetEngine(this);
  ResetTrackList();
  ClearTrackList();
  if (m_parkedDownload) DropMedia(m_parkedDownload);
  m_parkedDownload = nullptr;
  if (g_engine == this) g_engine = nullptr;
}

void CPlayerEngine::Attach(framework::CWnd* window) {
  m_window = window;
  LoadFaceResources();
  BuildFace();
  UpdateScrollRange();
  Invalidate();
}

void CPlayerEngine::SetMode(ViewMode mode) {
  m_mode = mode;
  FitWindowToFace();
  Invalidate();
}

void CPlayerEngine::AddToRecentFiles(const std::string& path) {
  if (framework::CWinApp* app = framework::AfxGetApp()) app->AddToRecentFileList(path);
}

CPlayerSettings* CPlayerEngine::Settings() const {
  engine::CServiceBase* owner = GetMediaOwner();
  return owner ? owner->GetSettings() : nullptr;
}

void CPlayerEngine::Invalidate() {
  m_composeNeeded = true;
  if (m_window && m_window->m_hWnd) m_window->Invalidate(false);
}

void CPlayerEngine::DropMedia(engine::CMediaNode* media) {
  if (!media) return;
  // Either download manager may run its download through media; neither may keep it once freed.
  if (m_downloadManager && m_downloadManager->GetMedia() == media) m_downloadManager->AbandonDownload();
  if (m_host) m_host->ForgetListenerDownloadOf(media);
  media->Close();
  if (engine::CServiceBase* owner = GetMediaOwner()) owner->RemoveChild(media);
  else delete media;
}

void CPlayerEngine::ReportMissing(const std::string& path) {
  // Something that is there and cannot be read (no permission, a folder) is not missing: it is
  // told as a file that could not be opened, by its name.
  if (m_host && (platform::FileExists(path) || platform::FolderExists(path))) {
    m_host->ShowMediaError(nullptr, engine::kErrFileOpenFailed, path);
    return;
  }
  framework::MessageBoxFormatted(IDS_FILE_NOT_FOUND, framework::MB_OK, path);
}

int CPlayerEngine::HasTextItem(int key) const {
  return m_media && m_media->GetTextItem(key, nullptr, 0) > 0 ? 1 : 0;
}

std::string CPlayerEngine::TextItem(int key) const {
  if (!m_media) return {};
  const int length = m_media->GetTextItem(key, nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = m_media->GetTextItem(key, text.data(), text.size());
  if (got <= 0) return {};
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string CPlayerEngine::TrackTitle() const {
  std::string title;
  if (m_media) {
    char buffer[kTitleBufferSize] = {};
    if (m_media->GetTextItem(kItemTitle, buffer, sizeof buffer) > 0) title.assign(buffer, strnlen(buffer, sizeof buffer));
  }
  // A local track whose tags give no title is shown by its file's name, as the organizer shows
  // it; a server track has no file name, only a locator, until its server names it.
  std::string unknown;
  framework::LoadString(IDS_TITLE_UNKNOWN, unknown);
  if (title.empty() && m_media && platform::FileExists(m_mediaPath)) title = organizer::MakeTrackTitle(m_mediaPath, unknown);
  return title.empty() ? unknown : title;
}

void CPlayerEngine::SetDocumentTitle(const std::string& text) {
  // The window's title is one line, and a tag's padding is no part of it.
  const std::string title = CleanDisplayText(text);
  m_title = title;
  TraceForTests("title " + title);
  if (m_host) m_host->ShowTitle(title);
  Invalidate();
}

bool CPlayerEngine::RefusedWhileDownloading() {
  if (!(m_host && m_host->IsListenerDownloading()) && !IsDownloading()) return false;
  if (engine::CServiceBase* owner = GetMediaOwner()) owner->OnError(m_media, kErrDownloadRunning);
  return true;
}

int CPlayerEngine::OpenItem(const std::string& path) {
  if (RefusedWhileDownloading()) return 0;
  const std::string extension = foundation::UpperExtension(path);
  if (extension == "QSL") {
    OpenTrackListFile(path);
    // An opened track list joins the Music Organizer's lists as one the user added.
    AddOpenedTrackList(path);
    return 0;
  }
  if (organizer::IsM3uListName(path)) {
    const std::string question = "Track list '" + path +
                                 "' must be imported to be used in the Tavoro Player.\nDo you want to import this track list?";
    if (framework::AfxMessageBox(question, framework::MB_YESNO | framework::MB_ICONQUESTION) == framework::IDYES) {
      // An import that saved no list gives an empty path, which opens nothing.
      OpenTrackListFile(RunTrackListImport(path));
    }
    return 0;
  }
  if (!foundation::FileOrUrlExists(path)) {
    // A path that is not there is told and changes nothing: what plays goes on playing.
    ReportMissing(path);
    TraceForTests("open " + std::to_string(engine::kErrFileOpenFailed) + " " + path);
    return engine::kErrFileOpenFailed;
  }
  m_rolloverAllowed = true;
  RestoreProtocol();
  if (m_playList) ResetTrackList();
  else m_playList = std::make_unique<media::CSongList>();
  m_currentIndex = m_previousIndex = 0;
  int result = OpenFile(path, framework::IsControlKeyDown() ? 0 : 1);
  if (m_playList && m_media) {
    const int kind = m_media->GetSourceKind();
    if (kind != kSourceStream && kind != kSourceUnusable) {
      m_playList->InsertPath(0, path);
      PrepareTrackList();
    }
  }
  if (result != 0) CloseMedia();
  Invalidate();
  if (result == 0 && m_media && m_media->GetSongFileCount() >= 1 && !IsDownloadContent(m_media, true)) {
    SeekToBookmark(path);
    Play();
  }
  TraceForTests("open " + std::to_string(result) + " " + path);
  return result;
}

int CPlayerEngine::OpenFile(const std::string& path, int skipChoice) {
  if (!foundation::FileOrUrlExists(path)) {
    ReportMissing(path);
    return engine::kErrFileOpenFailed;
  }
  engine::CMediaNode* previous = m_media;
  m_media = nullptr;
  m_mediaFailed = false;
  DropMedia(previous);
  engine::CMediaObject* created = nullptr;
  engine::CServiceBase* owner = GetMediaOwner();
  if (owner) owner->AddChild(&created, path);
  m_media = dynamic_cast<engine::CMediaNode*>(created);
  m_mediaPath = path;
  if (!m_media) {
    if (created && owner) owner->RemoveChild(created);
    framework::AfxMessageBox("Error Creating Media Object. Possible bad file type.");
    UpdateForMedia();
    return engine::kErrFileOpenFailed;
  }
  int result = m_media->Open(path);
  if (result == 0 && m_media->GetSongFileCount() >= 1) {
    if (m_media->GetSongFileCount() > 1 && skipChoice == 0) {
      // Nothing may close the media object while the dialog lists its song files.
      MediaDialogGuard holding;
      CSelectAudioImageDlg choice(m_media, framework::AfxGetMainWnd());
      result = choice.DoModal() == framework::IDOK
                   ? m_media->SelectSongFile(choice.GetSongFileIndex(), choice.GetClipFlag())
                   : kErrCancelled;
    }
    SetDocumentTitle(TrackTitle());
    if (m_host) m_host->PathOpened(path);
    SeekToBookmark(path);
    // A track opened from a file joins the Music Organizer's pool; an address is no file.
    if (result == 0 && foundation::GetUrlScheme(path) == 0) {
      AddOpenedTrack(path);
    }
    if (HasTextItem(kItemFaceplates)) SelectTrackFaceplate(false);
  }
  if (result == media::kErrTrackPartial) {
    // An incomplete download: the user may go on downloading it now, drop it, or leave it.
    DropMedia(m_media);
    m_media = nullptr;
    m_partialQuestionAsked = true;
    result = kErrCancelled;
    const int answer = AskResumeDownload(IDS_INCOMPLETE_DOWNLOAD);
    if (answer == framework::IDOK) {
      CloseMedia();
      Invalidate();
      return OpenServerTrack(path);
    }
    if (answer == IDC_CANCEL_DOWNLOAD) DropPendingDownload(GetMediaOwner(), path);
  }
  if (m_media && result != 0 && IsDownloadContent(m_media, false)) {
    if (m_parkedDownload) DropMedia(m_parkedDownload);
    m_parkedDownload = m_media;
    m_media = nullptr;
  } else if (m_parkedDownload) {
    DropMedia(m_parkedDownload);
    m_parkedDownload = nullptr;
  }
  UpdateForMedia();
  return result;
}

void CPlayerEngine::CloseMedia() {
  engine::CMediaNode* media = m_media;
  m_media = nullptr;
  DropMedia(media);
  if (m_playList) {
    ResetTrackList();
    m_playList.reset();
  }
  m_currentIndex = m_previousIndex = 0;
  RestoreProtocol();
  UpdateForMedia();
  std::string untitled;
  framework::LoadString(IDS_UNTITLED, untitled);
  SetDocumentTitle(untitled);
}

int CPlayerEngine::ApplySettings() {
  m_savedUseProxy = 3;
  const int result = m_media ? m_media->Reconnect() : engine::kErrNotSupported;
  if (result != 0 && result != engine::kErrNotSupported) {
    CloseMedia();
    Invalidate();
  } else if (result == engine::kErrNotSupported) {
    const std::string path = m_host ? m_host->CurrentPath() : std::string();
    if (!path.empty()) {
      const bool wasRunning = m_media && (m_media->IsPlaying() || m_media->IsPaused());
      OpenFile(path, 1);
      if (wasRunning) Play();
    }
  }
  return result;
}

void CPlayerEngine::UpdateForMedia() {
  if (m_media) {
    const int duration = m_media->GetDuration();
    m_durationTenths = duration / 100 >= 1 ? duration / 100 : 300;
  } else {
    m_durationTenths = 300;
  }
  if (m_face && m_face->seek) {
    m_face->seek->SetRange(0, m_durationTenths);
    m_face->seek->SetValue(0, false);
  }
  if (m_media && m_face && m_face->volume) SetVolumeLevel(m_face->volume->GetValue());
  if (m_face) m_face->art = PanelPicture{}, m_face->promo = PanelPicture{};
  // The pages past Promo show the track's own texts and list, whose tabs go dark without a
  // track: the panel goes back to the first page rather than keep showing what is gone.
  const bool panelGone = !m_media && m_panel > 1;
  if (panelGone) m_panel = 0, m_panelRestoreDeadline = 0;
  UpdatePanelButtons();
  if (panelGone) UpdatePanel();
  UpdateTransportButtons();
  UpdateScrollRange();
  if (!m_media || m_media->GetSourceKind() != kSourceStream) {
    SetStatusText(m_readyText, engine::StatusKind::kSettled);
    if (m_media && m_host) m_host->CheckNewerVersion(m_media);
  }
  Invalidate();
}

void CPlayerEngine::OnPlaybackStarted() {
  if (!m_media) return;
  WakeClock();
  const int duration = m_media->GetDuration();
  m_durationTenths = duration / 100 >= 1 ? duration / 100 : 300;
  if (m_face && m_face->seek) m_face->seek->SetRange(0, m_durationTenths);
  LoadArtImage();
  LoadPromoImage();
  if (HasTextItem(kItemPromo)) {
    m_savedPanel = m_panel;
    m_panel = 1;
    m_panelRestoreDeadline = platform::TickCountMs() + 5000;
    UpdatePanelButtons();
    UpdateScrollRange();
  }
  SetDocumentTitle(TrackTitle());
  if (HasTextItem(kItemFaceplates)) SelectTrackFaceplate(true);
  // A stream learns of its song files and links after it opened: its buttons are set again now.
  UpdateLinkButtons();
  Invalidate();
  // A stream entry of a list that asks for its download starts it once it plays.
  if (TakeCurrentDownloadEntry()) OnFreeDownload();
}

int CPlayerEngine::TryAlternateProtocol() {
  if (!m_playList || m_playList->GetCount() == 0 || !m_rolloverAllowed) return kErrServiceUnavailable;
  if (m_media) m_media->Stop();
  media::songlist_entry entry {};
  if (!m_playList->GetEntry(m_currentIndex, entry)) return -1;
  const std::string alternate = AlternateLocator(entry);
  if (alternate.empty()) return -1;
  CPlayerSettings* settings = Settings();
  if (!settings || settings->GetUseProxy() == 1) return kErrServiceUnavailable;
  m_savedUseProxy = settings->GetUseProxy();
  settings->SetUseProxy(1);
  const int result = OpenFile(alternate, 1);
  m_rolloverAllowed = false;
  if (result == 0) {
    SetStatusText("Attempting alternate protocol...", engine::StatusKind::kBusy);
    Play();
  }
  return result;
}

std::string CPlayerEngine::AlternateLocator(const media::songlist_entry& entry) {
  // The entry's HTTP form of the same track travels in its blob field: "http://" for a stream,
  // "dhttp://" for a download. Anything else offers no rollover.
  if (entry.blob_count == 0) return {};
  const std::string text(entry.blob, strnlen(entry.blob, sizeof entry.blob));
  const int scheme = foundation::GetUrlScheme(text);
  return scheme == foundation::kSchemeProxyStream || scheme == foundation::kSchemeProxyDownload ? text : std::string();
}

std::string CPlayerEngine::EntryLocator(const media::songlist_entry& entry, bool overHttp) {
  const std::string alternate = overHttp ? AlternateLocator(entry) : std::string();
  return alternate.empty() ? std::string(entry.path, strnlen(entry.path, sizeof entry.path)) : alternate;
}

void CPlayerEngine::RestoreProtocol() {
  if (m_savedUseProxy == 3) return;
  if (CPlayerSettings* settings = Settings()) settings->SetUseProxy(m_savedUseProxy);
  m_savedUseProxy = 3;
}

void CPlayerEngine::SeekToBookmark(const std::string& path) {
  int32_t position = 0;
  if (!m_media || !media::GetBookmarkStore().LoadPosition(path, &position) || position <= 0) return;
  // A position kept for an earlier, longer file of this name would end the track at once.
  const int duration = m_media->GetDuration();
  if (duration > 0 && position >= duration) return;
  SeekTo(static_cast<uint32_t>(position));
}

void CPlayerEngine::ForgetBookmark() {
  const std::string path = m_host ? m_host->CurrentPath() : std::string();
  if (!path.empty()) media::GetBookmarkStore().RemovePosition(path);
}

void CPlayerEngine::SaveBookmark() {
  const std::string path = m_host ? m_host->CurrentPath() : std::string();
  if (m_media && !path.empty()) media::GetBookmarkStore().SavePosition(path, static_cast<int32_t>(m_media->GetPosition()));
}

int CPlayerEngine::IsDownloading() const { return m_downloadManager ? m_downloadManager->IsDownloading() : 0; }

DownloadHost* CPlayerEngine::GetDownloadHost() {
  if (!m_downloadHost) m_downloadHost = std::make_unique<PlayerDownloadHost>(this);
  return m_downloadHost.get();
}

int CPlayerEngine::OfferPendingDownload() {
  engine::CServiceBase* owner = GetMediaOwner();
  if (!owner || m_partialQuestionAsked) return 0;
  if (m_host->HasCommandLineFile()) return 0;
  const std::string path = PendingDownloadPath(owner);
  if (path.empty()) return 0;
  const int answer = AskResumeDownload(0);
  if (answer == framework::IDOK) return ResumePendingDownload(*GetDownloadHost(), path);
  if (answer == IDC_CANCEL_DOWNLOAD) DropPendingDownload(owner, path);
  return 0;
}

int CPlayerEngine::AskResumeDownload(unsigned stringId) {
  if (m_resumeAnswered) return framework::IDOK;
  CResumeDownloadDlg dialog(stringId != 0 ? stringId : IDS_PENDING_DOWNLOAD, framework::AfxGetMainWnd());
  const int answer = dialog.DoModal();
  if (answer == framework::IDOK) m_resumeAnswered = true;
  return answer;
}

int CPlayerEngine::OpenServerTrack(const std::string& path) {
  CloseMedia();
  engine::CMediaObject* created = nullptr;
  // A name without an extension makes the listener's server track.
  engine::CServiceBase* owner = GetMediaOwner();
  if (owner) owner->AddChild(&created, std::string());
  m_media = dynamic_cast<engine::CMediaNode*>(created);
  m_mediaPath = path;
  if (!m_media) {
    if (created && owner) owner->RemoveChild(created);
    return engine::kErrOutOfMemory;
  }
  const int result = OpenPartialDownload(m_media, path);
  UpdateForMedia();
  Invalidate();
  return result;
}

}  // namespace app

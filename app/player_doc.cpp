/*
 * Document that ties the player's shared engine to a listener the document owns. The constructor
 * creates the engine or becomes its host, then wires the listener to it and to the settings. The
 * destructor unhooks both again. Opening a path hands either a launch file's track list or the
 * path itself to the engine. Most other methods forward to the listener when there is one, or to
 * the application object.
 */
#include "app/player_doc.h"

#include "app/player_app.h"
#include "app/engine/player_engine.h"
#include "app/player_errors.h"
#include "app/player_listener.h"
#include "foundation/file_or_url.h"
#include "framework/cmd_target.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "resources/resource.h"

namespace app {

CTavoroMusicPlayerDoc::CTavoroMusicPlayerDoc() {
  CPlayerEngine* engine = PlayerEngine();
  // The engine outlives documents: the first document creates it, and later documents only become
  // its host.
  if (!engine) {
    engine = new CPlayerEngine(this);
    SetPlayerEngine(engine);
  } else {
    engine->SetHost(this);
  }
  CTavoroMusicPlayerApp* app = PlayerApp();
  CPlayerSettings* settings = app ? app->GetSettings() : nullptr;
  // Compact unless the settings say expanded; with no application object the mode is compact.
  engine->SetMode(settings && settings->GetViewMode() == kViewModeExpanded ? ViewMode::kExpanded : ViewMode::kCompact);
  m_listener = std::make_unique<CPlayerListener>();
  m_listener->SetSettings(settings);
  if (app) m_listener->SetVendorNumber(app->GetVendorNumber());
  m_listener->SetEngine(engine);
}

CTavoroMusicPlayerDoc::~CTavoroMusicPlayerDoc() {
  // Only the document that still hosts the engine closes its media, so a newer host's media is
  // left alone.
  if (CPlayerEngine* engine = PlayerEngine(); engine && engine->GetHost() == this) {
    // The media objects the listener owns go with it; the engine forgets them first.
    engine->CloseMedia();
    engine->SetHost(nullptr);
  }
  // Unhooked before the listener member is destroyed.
  m_listener->SetEngine(nullptr);
}

const framework::MessageMap* CTavoroMusicPlayerDoc::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDocument::StaticMap(), {
      framework::MapCommand<CTavoroMusicPlayerDoc>(ID_FILE_SAVE_AS_TRACK, &CTavoroMusicPlayerDoc::OnSaveAs),
      framework::MapCommand<CTavoroMusicPlayerDoc>(ID_UPGRADE_PLAYER, &CTavoroMusicPlayerDoc::OnUpgradePlayer),
  });
  return &map;
}

bool CTavoroMusicPlayerDoc::OnNewDocument() {
  if (!framework::CDocument::OnNewDocument()) return false;
  if (CPlayerEngine* engine = PlayerEngine()) engine->CloseMedia();
  return true;
}

bool CTavoroMusicPlayerDoc::OnOpenDocument(const std::string& path) {
  // m_busy refuses an open that starts while another open in this document is still running.
  if (m_busy || path.empty()) return false;
  m_busy = true;
  int result = 0;
  bool untouched = false;
  if (CPlayerEngine* engine = PlayerEngine()) {
    media::CLaunchFile link;
    // A path that reads as a launch file is played as a track list; any other path goes to
    // OpenItem.
    if (!link.Read(path)) {
      // A path that is not there leaves the item that is open, and its title, as they are.
      const bool missing = !foundation::FileOrUrlExists(path);
      if (!missing) m_currentPath = path;
      result = engine->OpenItem(path);
      // A missing path while the engine still holds media counts as untouched, so the previous
      // item and its title are kept.
      untouched = missing && engine->GetMedia();
    } else {
      auto list = std::make_unique<media::CSongList>();
      list->LoadFromLinkFile(link);
      result = engine->PlayTrackList(std::move(list));
    }
  }
  m_lastOpenResult = result;
  // 0 is success; any other code stays in m_lastOpenResult.
  const bool opened = result == 0;
  // A failed open leaves no title of the previous item behind, except while a download or a
  // recording holds the player.
  if (!opened && !untouched && result != kErrDownloadRunning && result != kErrRecording) OnNewDocument();
  // The main window comes to the front whether the open succeeded or not.
  if (framework::CWnd* main = framework::AfxGetMainWnd()) main->SetForegroundWindow();
  m_busy = false;
  return opened;
}

void CTavoroMusicPlayerDoc::SetTitle(const std::string& title) {
  // "0" in m_trackTitle means no track title is set; any other value replaces the title that is
  // passed in.
  if (m_trackTitle != "0") {
    framework::CDocument::SetTitle(m_trackTitle);
    return;
  }
  std::string shown = title;
  // Only the first matching suffix is removed: "song.vqt" shows "song", and "a.qv1.vqt" shows
  // "a.qv1".
  for (const char* suffix : {".vqt", ".qv1"}) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (shown.size() >= n && shown.compare(shown.size() - n, n, suffix) == 0) {
      shown.erase(shown.size() - n);
      break;
    }
  }
  framework::CDocument::SetTitle(shown);
}

void CTavoroMusicPlayerDoc::SetPathAndTitle(const std::string& title) {
  m_trackTitle = title;
  SetTitle(title);
}

void CTavoroMusicPlayerDoc::OnUpgradePlayer() {
  if (m_listener) m_listener->OpenUpgradePage();
}

engine::CServiceBase* CTavoroMusicPlayerDoc::MediaOwner() { return m_listener.get(); }

bool CTavoroMusicPlayerDoc::IsListenerDownloading() { return m_listener && m_listener->IsDownloading(); }

void CTavoroMusicPlayerDoc::ForgetListenerDownloadOf(const engine::CMediaNode* media) {
  if (m_listener) m_listener->AbandonDownloadOf(media);
}

std::unique_ptr<media::CSongList> CTavoroMusicPlayerDoc::BeginListDownload(media::CSongList* list) {
  if (!m_listener) return nullptr;
  m_listener->BeginListDownload(list);
  // Returns whatever list the listener took up; returns null when there is no listener.
  return m_listener->TakenUpList();
}

void CTavoroMusicPlayerDoc::CheckNewerVersion(engine::CMediaObject* media) {
  if (m_listener) m_listener->CheckNewerVersion(media);
}

void CTavoroMusicPlayerDoc::ShowMediaError(engine::CMediaObject* media, int code, const std::string& reason) {
  if (m_listener) m_listener->HandleError(media, code, reason);
}

void CTavoroMusicPlayerDoc::ShowWaitingErrors(engine::CMediaObject* media) {
  if (m_listener) m_listener->DeliverWaitingErrors(media);
}

void CTavoroMusicPlayerDoc::ForgetEngine(CPlayerEngine* engine) {
  // Cleared only when the listener still points at this engine.
  if (m_listener && m_listener->GetEngine() == engine) m_listener->SetEngine(nullptr);
}

void CTavoroMusicPlayerDoc::PathOpened(const std::string& path) {
  // The path passes through the framework's SetPathName and is then blanked to " ", as in the
  // application's OpenDocumentFile; m_currentPath keeps the real path.
  framework::CDocument::SetPathName(path, false);
  m_currentPath = path;
  framework::CDocument::SetPathName(" ", false);
}

void CTavoroMusicPlayerDoc::BlankPathName() { framework::CDocument::SetPathName(" ", false); }

bool CTavoroMusicPlayerDoc::HasCommandLineFile() {
  CTavoroMusicPlayerApp* app = PlayerApp();
  return app && app->HasCommandLineFile();
}

void CTavoroMusicPlayerDoc::ShowDemoProgress() {
  if (CTavoroMusicPlayerApp* app = PlayerApp()) app->DemoProgress().DoModal();
}

}  // namespace app

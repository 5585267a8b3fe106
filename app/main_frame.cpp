#include "app/main_frame.h"

#include <cstdio>

#include "app/desktop_open.h"
#include "app/dialogs/media_dialog_guard.h"
#include "app/dialogs/question_dlg.h"
#include "framework/message_box.h"
#include "app/dialogs/splash_window.h"
#include "app/downloads/download_registration.h"
#include "app/player_app.h"
#include "app/player_doc.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/player_listener.h"
#include "app/player_messages.h"
#include "app/program_web_address.h"
#include "app/test_trace.h"
#include "app/track_list_import_run.h"
#include "cdrecord/device_library_gate.h"
#include "engine/media_object.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "foundation/url_scheme.h"
#include "framework/cmd_ui.h"
#include "framework/modal_dialogs.h"
#include "framework/save_song_list_dialog.h"
#include "framework/screen_placement.h"
#include "framework/view.h"
#include "framework/window_placement_text.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "organizer/pages/page_messages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/file_system.h"
#include "platform/instance_handover.h"
#include "resources/resource.h"

namespace app {

namespace {

constexpr const char* kPlacementValue = "Player Window";

constexpr platform::UINT kOrganizerStartDelayMs = 100;
constexpr platform::UINT kCloseAgainDelayMs = 50;
constexpr platform::UINT kWaitForQuestionsMs = 100;

// The caption of the file dialog that picks a list to import, as the import dialog's own.
constexpr const char* kImportDialogTitle = "Import Track List";

CPlayerListener* Listener() {
  CPlayerEngine* engine = PlayerEngine();
  return engine ? engine->GetListener() : nullptr;
}

}  // namespace

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() { DeleteOrganizer(); }

const framework::MessageMap* CMainFrame::GetMessageMap() const {
  using F = CMainFrame;
  static const framework::MessageMap map(framework::CFrameWnd::StaticMap(), {
      framework::MapMessage<F>(WM_MEDIA_ERROR, &F::OnMediaError),
      framework::MapMessage<F>(WM_MEDIA_FINISHED, &F::OnMediaFinished),
      framework::MapMessage<F>(WM_MEDIA_STOPPED, &F::OnMediaStopped),
      framework::MapMessage<F>(WM_MEDIA_STARTED, &F::OnMediaStarted),
      framework::MapMessage<F>(WM_MEDIA_PLAYING, &F::OnMediaPlaying),
      framework::MapMessage<F>(WM_MEDIA_STATUS, &F::OnMediaStatus),
      framework::MapMessage<F>(WM_DESKTOP_OPEN_FAILED, &F::OnDesktopOpenFailed),
      framework::MapRegisteredMessage<F>(&WM_PLAYER_COMMAND_LINE, &F::OnCommandLineMessage),
      framework::MapMessage<F>(platform::WM_GETMINMAXINFO, &F::OnGetMinMaxInfo),
      framework::MapMessage<F>(platform::WM_MOVE, &F::OnMove),
      framework::MapMessage<F>(WM_ORGANIZER_ADD_TRACK, &F::OnOrganizerAddTrack),
      framework::MapMessage<F>(WM_PLAY_TRACK_RECORD, &F::OnPlayTrackRecord),
      framework::MapMessage<F>(WM_PLAY_TRACK_LIST, &F::OnPlayTrackList),
      framework::MapMessage<F>(platform::WM_TIMER, &F::OnTimer),
      framework::MapCommand<F>(ID_TRACK_POOL, &F::OnTrackPool),
      framework::MapCommand<F>(ID_TRACK_LISTS, &F::OnTrackLists),
      framework::MapCommand<F>(ID_RECORD_TRACKS, &F::OnRecordTracks),
      framework::MapCommand<F>(ID_IMPORT_TRACK_LIST, &F::OnImportTrackList),
      framework::MapCommand<F>(ID_FREE_DOWNLOAD, &F::OnFreeDownload),
      framework::MapUpdateCommandUI<F>(ID_FREE_DOWNLOAD, &F::OnUpdateFreeDownload),
      framework::MapCommand<F>(ID_BUY_CD, &F::OnBuyCd),
      framework::MapUpdateCommandUI<F>(ID_BUY_CD, &F::OnUpdateBuyCd),
      framework::MapCommand<F>(ID_BUY_DOWNLOAD, &F::OnBuyDownload),
      framework::MapUpdateCommandUI<F>(ID_BUY_DOWNLOAD, &F::OnUpdateBuyDownload),
      framework::MapCommandRange<F>(ID_ONLINE_SUPPORT, ID_ONLINE_SUPPORT, &F::OnMakerPage),
      framework::MapCommandRange<F>(ID_FAQ, ID_FAQ, &F::OnMakerPage),
      framework::MapCommand<F>(ID_HOME_PAGE, &F::OnHomePage),
      framework::MapCommandRange<F>(ID_TAVORO_TRACKS, ID_TAVORO_TRACKS, &F::OnMakerPage),
      framework::MapCommand<F>(ID_SAMPLE, &F::OnSample),
      framework::MapCommand<F>(ID_SHUFFLE_PLAY, &F::OnShufflePlay),
      framework::MapUpdateCommandUI<F>(ID_SHUFFLE_PLAY, &F::OnUpdateShufflePlay),
      framework::MapCommand<F>(ID_CONTINUOUS_PLAY, &F::OnContinuousPlay),
      framework::MapUpdateCommandUI<F>(ID_CONTINUOUS_PLAY, &F::OnUpdateContinuousPlay),
      framework::MapUpdateCommandUI<F>(ID_SONG_PROPERTIES, &F::OnUpdateProperties),
      framework::MapCommand<F>(ID_SONG_PROPERTIES, &F::OnSongProperties),
      framework::MapMessage<F>(WM_SHOW_SONG_PROPERTIES, &F::OnShowSongProperties),
      framework::MapMessage<F>(organizer::WM_SHOW_TRACK_PROPERTIES, &F::OnShowTrackProperties),
      framework::MapMessage<F>(platform::WM_INITMENUPOPUP, &F::OnInitMenuPopup),
      framework::MapCommandRange<F>(ID_FACEPLATE_PLAIN, ID_FACEPLATE_PLAIN, &F::OnFaceplateCommand),
      framework::MapCommandRange<F>(ID_FACEPLATE_1, ID_FACEPLATE_9, &F::OnFaceplateCommand),
      framework::MapCommand<F>(ID_MORE_FACEPLATES, &F::OnMoreFaceplates),
      framework::MapCommand<F>(ID_OPEN_GENERIC_FACEPLATE, &F::OnOpenGenericFaceplate),
  });
  return &map;
}

bool CMainFrame::PreCreateWindow(framework::CREATESTRUCT& cs) {
  cs.x = 200;
  cs.y = 100;
  cs.style = framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_MINIMIZEBOX | framework::WS_MAXIMIZEBOX |
             framework::FWS_ADDTOTITLE;
  cs.exStyle = 0;
  return true;
}

bool CMainFrame::LoadFrame(platform::UINT resourceId, uint32_t style, framework::CWnd* parent) {
  if (!framework::CFrameWnd::LoadFrame(resourceId, style, parent)) return false;
  DragAcceptFiles(true);
  if (framework::CMenu* menu = GetMenu()) {
    menu->DeleteMenu(ID_FILE_SAVE_AS_TRACK, framework::MF_BYCOMMAND);
    DrawMenuBar();
  }
  framework::RestoreWindowPlacement(this, kPlacementValue);
  // The listener's reports from media objects' threads arrive here.
  if (CPlayerListener* listener = Listener()) listener->SetNotifyWindow(m_hWnd);
  m_appTitle = CTavoroMusicPlayerApp::LoadAppTitle();
  SetTitle(m_appTitle);
  OnUpdateFrameTitle(true);
  // Nothing on the face needs the organizer (its pages load fonts of their own): a first start
  // makes it once the face is painted and its file opened.
  if (CTavoroMusicPlayerApp* app = PlayerApp(); !app || !app->MakesOrganizerAfterFirstPaint()) CreateOrganizer();
  CSplashWindow::ShowSplash(this);
  SetTimer(kOrganizerStartTimer, kOrganizerStartDelayMs);
  return true;
}

void CMainFrame::CreateOrganizer() {
  CPlayerEngine* engine = PlayerEngine();
  if (m_organizer || !engine) return;
  PlayerFace* face = engine->GetFace();
  m_organizer = std::make_unique<COrganizerSheet>(face ? face->palette.get() : nullptr, kOrganizerCaption, this, 0);
  // Downloads join the pool through this catalogue, and lists saved with Save As join the
  // track lists: the catalogue files have one writer in the program.
  SetOpenCatalogue(m_organizer.get());
  COrganizerSheet* organizer = m_organizer.get();
  framework::SetSavedTrackListHandler([organizer](const std::string& path) { organizer->TakeInTrackListFile(path); });
  // The first-run questions are the player's own, owned by this window.
  m_organizer->SetQuestionAsker([this](const std::string& question, const std::string& caption) {
    CQuestionDlg dialog(this);
    dialog.m_strQuestion = question;
    dialog.m_strCaption = caption;
    return dialog.DoModal() == framework::IDOK;
  });
}

void CMainFrame::DeleteOrganizer() {
  if (!m_organizer) return;
  framework::SetSavedTrackListHandler(nullptr);
  SetOpenCatalogue(nullptr);
  if (m_organizer->GetSafeHwnd()) m_organizer->DestroyWindow();
  m_organizer.reset();
}

void CMainFrame::ShowOrganizer(int page) {
  if (!PlayerEngine() || !m_organizer) return;
  // Every page waits for the first run's load, and timer 10 waits for an idle queue, which a
  // busy start (a download's reports) can hold back for long: showing starts the run itself.
  StartOrganizerFirstRun();
  m_organizer->ShowPage(page, this);
}

void CMainFrame::OnImportTrackList() {
  CTavoroMusicPlayerApp* app = PlayerApp();
  if (!app) return;
  if (const std::optional<std::string> path = app->AskPathToOpen(IDS_IMPORT_FILTER, kImportDialogTitle)) {
    const std::string saved = RunTrackListImport(*path, this);
    TraceForTests("imported " + (saved.empty() ? std::string("nothing") : saved));
  }
}

platform::LRESULT CMainFrame::OnTimer(platform::WPARAM id, platform::LPARAM) {
  // The first-run questions wait until no other question of the player is open (an M3U
  // file's import at the first start): the timer comes again until then.
  if (id == kOrganizerStartTimer && !framework::ModalDialogShown()) StartOrganizerFirstRun();
  if (id == kHandOverTimer) OpenWaitingHandOvers();
  if (id == kCloseAgainTimer) {
    KillTimer(kCloseAgainTimer);
    SendMessage(platform::WM_CLOSE);
  }
  return 0;
}

void CMainFrame::StartOrganizerFirstRun() {
  if (m_organizerFirstRunStarted) return;
  // Not before the organizer is made (a first start makes it once its file is open), unless it
  // never can be: the timer would come for ever.
  if (!m_organizer && PlayerEngine()) return;
  m_organizerFirstRunStarted = true;
  KillTimer(kOrganizerStartTimer);
  if (m_organizer) m_organizer->StartScanThread();
}

void CMainFrame::RecalcLayout(bool notify) {
  framework::CFrameWnd::RecalcLayout(notify);
  if (!m_hWnd) return;
  framework::CRect window, client;
  GetWindowRect(window);
  if (framework::CView* view = GetActiveView()) view->GetClientRect(client);
  else GetClientRect(client);
  m_extraHeight = window.Height() - client.Height();
  m_extraWidth = window.Width() - client.Width();
  int width = 100, height = 100;
  if (CPlayerEngine* engine = PlayerEngine()) engine->GetFaceSize(&width, &height);
  // The size limits follow the face: a faceplate of another size must not be held to the last one's.
  ApplySizeLimits();
  if (window.Width() != width + m_extraWidth || window.Height() != height + m_extraHeight) {
    // A face that grew (the expanded view) may reach past the screen's edge: it moves back on.
    const framework::CRect placed = framework::PlaceOnScreen(
        framework::CRect{window.left, window.top, window.left + width + m_extraWidth, window.top + height + m_extraHeight});
    MoveWindow(placed, true);
  }
}

platform::LRESULT CMainFrame::OnMove(platform::WPARAM, platform::LPARAM) {
  // The expanded view is the frame's maximised state, whose normal place would stay where it
  // was before: a move in it is the place that a restore, a hand-over and the next start keep.
  if (IsZoomed() && !IsIconic()) GetWindowRect(m_normalRect);
  return 0;
}

bool CMainFrame::ShowWindow(int command) {
  // The first show keeps the view mode the settings gave: the start's maximised show of a
  // compact face shows the frame normally, so that the frame is not taken (and its place not
  // kept) as maximised, which the next start would turn into the expanded view.
  CPlayerEngine* engine = PlayerEngine();
  if (engine && !IsWindowVisible() && command == framework::SW_SHOWMAXIMIZED && engine->GetMode() != ViewMode::kExpanded)
    command = framework::SW_SHOWNORMAL;
  if (engine && IsWindowVisible()) {
    if (command == framework::SW_SHOWMAXIMIZED && engine->GetMode() != ViewMode::kExpanded) {
      engine->SetMode(ViewMode::kExpanded);
      KeepChosenViewMode(true);
    } else if ((command == framework::SW_RESTORE || command == framework::SW_SHOWNORMAL) && IsZoomed() && engine->GetMode() == ViewMode::kExpanded) {
      engine->SetMode(ViewMode::kCompact);
      KeepChosenViewMode(false);
    }
  }
  const bool shown = framework::CFrameWnd::ShowWindow(command);
  // The splash stays above the frame it was shown over.
  CSplashWindow::KeepAbove();
  return shown;
}

platform::LRESULT CMainFrame::OnGetMinMaxInfo(platform::WPARAM, platform::LPARAM info) {
  auto* limits = reinterpret_cast<framework::MINMAXINFO*>(info);
  int width = 100, height = 100;
  if (CPlayerEngine* engine = PlayerEngine()) engine->GetFaceSize(&width, &height);
  const framework::CPoint size{width + m_extraWidth, height + m_extraHeight};
  framework::CRect window;
  GetWindowRect(window);
  limits->ptMaxSize = size;
  limits->ptMinTrackSize = size;
  limits->ptMaxTrackSize = size;
  limits->ptMaxPosition = window.TopLeft();
  return 0;
}

platform::LRESULT CMainFrame::OnMediaError(platform::WPARAM code, platform::LPARAM serial) {
  CPlayerEngine* engine = PlayerEngine();
  CPlayerListener* listener = Listener();
  if (!engine || !listener) return 0;
  // The object may be gone: only its serial travelled, and a stale one finds nothing; what it
  // said with a refused open was kept under the serial.
  const auto number = static_cast<uintptr_t>(serial);
  engine->OnMediaError(listener->FindBySerial(number), static_cast<int>(static_cast<intptr_t>(code)),
                       listener->TakeOpenRefusal(number));
  return 0;
}

platform::LRESULT CMainFrame::OnMediaFinished(platform::WPARAM wParam, platform::LPARAM serial) {
  if (MediaDialogGuard::Defer(m_hWnd, WM_MEDIA_FINISHED, wParam, serial)) return 0;
  if (CPlayerListener* listener = Listener()) listener->HandleFinished(listener->FindBySerial(static_cast<uintptr_t>(serial)));
  return 0;
}

platform::LRESULT CMainFrame::OnMediaStopped(platform::WPARAM wParam, platform::LPARAM serial) {
  // Kept behind a dialog as the end of a track is, so that the two stay in order.
  if (MediaDialogGuard::Defer(m_hWnd, WM_MEDIA_STOPPED, wParam, serial)) return 0;
  if (CPlayerListener* listener = Listener()) listener->HandleStopped(listener->FindBySerial(static_cast<uintptr_t>(serial)));
  return 0;
}

platform::LRESULT CMainFrame::OnMediaStarted(platform::WPARAM, platform::LPARAM serial) {
  if (CPlayerListener* listener = Listener()) listener->HandleStarted(listener->FindBySerial(static_cast<uintptr_t>(serial)));
  return 0;
}

platform::LRESULT CMainFrame::OnMediaPlaying(platform::WPARAM, platform::LPARAM serial) {
  if (CPlayerListener* listener = Listener()) listener->HandlePlaying(listener->FindBySerial(static_cast<uintptr_t>(serial)));
  return 0;
}

platform::LRESULT CMainFrame::OnDesktopOpenFailed(platform::WPARAM, platform::LPARAM) {
  TellLateDesktopOpenFailures();
  return 0;
}

platform::LRESULT CMainFrame::OnMediaStatus(platform::WPARAM state, platform::LPARAM) {
  if (CPlayerListener* listener = Listener()) listener->HandleStatus(state);
  return 0;
}

platform::LRESULT CMainFrame::OnOrganizerAddTrack(platform::WPARAM, platform::LPARAM path) {
  if (!path) return 0;
  const std::string track(reinterpret_cast<const char*>(path));
  TraceForTests("WM_ORGANIZER_ADD_TRACK " + track);
  if (m_organizer) m_organizer->AddTrackFile(track);
  return 0;
}

platform::LRESULT CMainFrame::OnPlayTrackRecord(platform::WPARAM, platform::LPARAM record) {
  const auto* entry = reinterpret_cast<const media::songlist_entry*>(record);
  CPlayerEngine* engine = PlayerEngine();
  if (!entry || !engine) return 0;
  const std::string path(media::FieldText(entry->path));
  if (foundation::GetUrlScheme(path) != 0) {
    // A locator plays where it stands in the play list, when it is there.
    if (const media::CSongList* playing = engine->GetPlayList()) {
      media::CSongList copy(*playing);
      const int index = copy.FindEntry(*entry);
      if (index >= 0) engine->PlayEntry(index);
    }
    return 0;
  }
  // The open would be refused while a download runs; the close before it would end the
  // download.
  if (engine->RefusedWhileDownloading()) return 0;
  engine->CloseMedia();
  if (framework::CWinApp* app = framework::AfxGetApp()) app->OpenDocumentFile(path);
  return 0;
}

platform::LRESULT CMainFrame::OnPlayTrackList(platform::WPARAM kind, platform::LPARAM list) {
  CPlayerEngine* engine = PlayerEngine();
  if (!engine || !list) return 0;
  if (kind != 0) {
    engine->PlayTrackList(std::make_unique<media::CSongList>(*reinterpret_cast<const media::CSongList*>(list)));
  } else {
    engine->OpenTrackListFile(reinterpret_cast<const char*>(list));
  }
  return 0;
}

platform::LRESULT CMainFrame::OnCommandLineMessage(platform::WPARAM, platform::LPARAM) {
  if (!m_takesHandOvers) return 0;
  // Every start that handed over is taken, in order: a broadcast may stand for several.
  bool taken = false;
  while (const std::optional<std::string> text = platform::TakeHandOver(kInstanceName)) {
    taken = true;
    TraceForTests("hand-over " + *text);
    if (*text == kExitPlayerCommand) {
      // The word to end ends whatever is open too: the close cancels the open questions.
      m_waitingHandOvers.clear();
      SendMessage(platform::WM_CLOSE);
      return 1;
    }
    m_waitingHandOvers.push_back(*text);
  }
  if (!taken) return 0;
  SetForegroundWindow();
  CSplashWindow::KeepAbove();
  OpenWaitingHandOvers();
  return 1;
}

void CMainFrame::OpenWaitingHandOvers() {
  // Files handed over while a question is open wait for its end: an open may ask a question of
  // its own (an M3U file's import), and of two modal questions up at once each waits for the
  // other; a dialog that reads the media object must not have it closed underneath.
  if (framework::ModalDialogShown() || MediaDialogGuard::Active()) {
    SetTimer(kHandOverTimer, kWaitForQuestionsMs);
    return;
  }
  KillTimer(kHandOverTimer);
  if (m_waitingHandOvers.empty()) return;
  std::vector<std::string> texts;
  texts.swap(m_waitingHandOvers);
  for (const std::string& text : texts)
    if (framework::CWinApp* app = framework::AfxGetApp()) app->OpenDocumentFile(text);
  // The view mode is read before the normal show, which would end an expanded mode.
  CPlayerEngine* engine = PlayerEngine();
  CTavoroMusicPlayerApp* player = PlayerApp();
  const bool expanded = (engine && engine->GetMode() == ViewMode::kExpanded) || (!engine && player && player->GetSettings()->GetViewMode() == kViewModeExpanded);
  ShowWindow(framework::SW_SHOWNORMAL);
  if (expanded) ShowWindow(framework::SW_SHOWMAXIMIZED);
}

void CMainFrame::OnClose() {
  // A question open now ends as Cancel first. Its modal loop, and the code that asked, return
  // only after this message: the close comes again from a timer, never under their feet. So it
  // does while a recorder's operation is under way on this thread (this close came from its
  // wait for the drive): the organizer's recorder and windows it uses stay until it is over.
  const int cancelled = framework::CancelModalDialogs();
  // A scan or search of the organizer's pumps this thread's messages while its walk runs: it is
  // cancelled, keeping what it found, and the organizer stays until the walk has ended.
  const bool organizerWalking = m_organizer && m_organizer->IsWorkingBesideUserInterface();
  if (organizerWalking) m_organizer->RequestCancel();
  if (cancelled > 0 || organizerWalking || cdrecord::DeviceLibraryInUseOnThisThread()) {
    SetTimer(kCloseAgainTimer, kCloseAgainDelayMs);
    return;
  }
  // The organizer closes first; the frame's place is kept for the next start. Its view is the
  // setting, which the last Show or Hide Media or the General page's box made.
  DeleteOrganizer();
  framework::SaveWindowPlacement(this, kPlacementValue);
  framework::CFrameWnd::OnClose();
}

void CMainFrame::OnFreeDownload() {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnFreeDownload();
}
void CMainFrame::OnBuyCd() {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OpenBuyLink();
}
void CMainFrame::OnBuyDownload() {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OpenBuyDownloadLink();
}
void CMainFrame::OnUpdateFreeDownload(framework::CCmdUI* ui) {
  CPlayerEngine* engine = PlayerEngine();
  ui->Enable(engine && engine->HasFreeDownload());
}
void CMainFrame::OnUpdateBuyCd(framework::CCmdUI* ui) {
  CPlayerEngine* engine = PlayerEngine();
  ui->Enable(engine && engine->HasBuyLink());
}
void CMainFrame::OnUpdateBuyDownload(framework::CCmdUI* ui) {
  CPlayerEngine* engine = PlayerEngine();
  ui->Enable(engine && engine->HasBuyDownloadLink());
}

void CMainFrame::OnSample() {
  std::string folder;
  CPlayerEngine* engine = PlayerEngine();
  if (engine && foundation::GetProgramDir(folder)) engine->OpenItem(folder + "Welcome.qv1");
}

void CMainFrame::OnShufflePlay() {
  CTavoroMusicPlayerApp* app = PlayerApp();
  if (!app) return;
  app->GetSettings()->SetShufflePlay(!app->GetSettings()->GetShufflePlay());
  // The Tracks panel's heading says whether shuffle is on: it shows the change at once.
  if (CPlayerEngine* engine = PlayerEngine(); engine && engine->GetPanel() == CPlayerEngine::kTracksPanel) engine->UpdatePanel();
}
void CMainFrame::OnContinuousPlay() {
  if (CTavoroMusicPlayerApp* app = PlayerApp()) app->GetSettings()->SetContinuousPlay(!app->GetSettings()->GetContinuousPlay());
}
void CMainFrame::OnUpdateShufflePlay(framework::CCmdUI* ui) {
  CTavoroMusicPlayerApp* app = PlayerApp();
  ui->SetCheck(app && app->GetSettings()->GetShufflePlay() ? 1 : 0);
}
void CMainFrame::OnUpdateContinuousPlay(framework::CCmdUI* ui) {
  CTavoroMusicPlayerApp* app = PlayerApp();
  ui->SetCheck(app && app->GetSettings()->GetContinuousPlay() ? 1 : 0);
}
void CMainFrame::OnUpdateProperties(framework::CCmdUI* ui) {
  auto* document = dynamic_cast<CTavoroMusicPlayerDoc*>(GetActiveDocument());
  ui->Enable(document && !document->GetCurrentPath().empty());
}

void CMainFrame::OnHomePage() { OpenHomePage(); }

void CMainFrame::OnMakerPage(platform::UINT id) {
  const char* page = nullptr;
  switch (id) {
    case ID_FAQ: page = "/products/musicplayer/MPCDfaqindex.html"; break;
    case ID_ONLINE_SUPPORT: page = "/gethelp"; break;
    case ID_TAVORO_TRACKS: page = "/vqtracks"; break;
    default: return;
  }
  // Without the site's address a page alone would name a local file.
  const std::string site = ProgramWebText(IDS_MAKER_SITE);
  if (!site.empty()) OpenWithDesktop(site + page);
}

}  // namespace app

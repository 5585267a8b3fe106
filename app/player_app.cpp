#include "app/player_app.h"

#include <algorithm>
#include <cstdio>

#include "app/command_line.h"
#include "app/dialogs/about_dlg.h"
#include "app/dialogs/splash_window.h"
#include "app/launch/instance_start.h"
#include "app/main_frame.h"
#include "app/player_doc.h"
#include "app/engine/player_engine.h"
#include "app/player_messages.h"
#include "app/player_view.h"
#include "app/program_title.h"
#include "app/preferences/preferences_sheet.h"
#include "app/test_trace.h"
#include "cdrecord/recorder_maker.h"
#include "foundation/file_io.h"
#include "framework/command_ids.h"
#include "framework/doc_template.h"
#include "framework/file_dialog.h"
#include "framework/gui_toolkit.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "foundation/app_profile.h"
#include "engine/media_format.h"
#include "net/resume_list.h"
#include "net/net_texts.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/end_requests.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"
#include "platform/window_messages.h"
#include "resources/resource.h"

namespace app {

platform::UINT WM_PLAYER_COMMAND_LINE = 0;

namespace {

CTavoroMusicPlayerApp* g_playerApp = nullptr;

constexpr size_t kVendorBytes = 15;

int ReadVendorNumber() {
  FILE* file = std::fopen(platform::FileSystemPath(platform::GetProgramFolder() + "VENDORID").c_str(), "rb");
  if (!file) return 0;
  char buffer[kVendorBytes + 1] = {};
  const size_t got = std::fread(buffer, 1, kVendorBytes, file);
  std::fclose(file);
  return ParseVendorNumber(std::string(buffer, got));
}

// The command line's words as the system gave them, from the player's texts.
std::vector<std::string> SystemWords(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) words.push_back(platform::FileSystemPath(argument));
  return words;
}

}  // namespace

CTavoroMusicPlayerApp* PlayerApp() { return g_playerApp; }

void KeepChosenViewMode(bool expanded) {
  if (g_playerApp) g_playerApp->GetSettings()->SetViewMode(expanded ? kViewModeExpanded : kViewModeNormal);
}

CTavoroMusicPlayerApp::CTavoroMusicPlayerApp(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {
  g_playerApp = this;
}

CTavoroMusicPlayerApp::~CTavoroMusicPlayerApp() {
  // The windows, the document and with them the engine go before the settings they use.
  m_pMainWnd = nullptr;
  m_template.reset();
  engine::CMediaFormat::UseSettings(nullptr);
  if (g_playerApp == this) g_playerApp = nullptr;
}

const framework::MessageMap* CTavoroMusicPlayerApp::GetMessageMap() const {
  static const framework::MessageMap map(framework::CWinApp::StaticMap(), {
      framework::MapCommand<CTavoroMusicPlayerApp>(framework::ID_APP_ABOUT, &CTavoroMusicPlayerApp::OnAppAbout),
      framework::MapCommand<CTavoroMusicPlayerApp>(ID_PREFERENCES, &CTavoroMusicPlayerApp::OnPreferences),
      framework::MapCommand<CTavoroMusicPlayerApp>(framework::ID_FILE_OPEN, &CTavoroMusicPlayerApp::OnFileOpen),
  });
  return &map;
}

std::string CTavoroMusicPlayerApp::LoadAppTitle() { return LoadProgramTitle(); }

bool CTavoroMusicPlayerApp::PreTranslateMessage(platform::MSG* message) {
  return CSplashWindow::HideOnInput(message) || framework::CWinApp::PreTranslateMessage(message);
}

void CTavoroMusicPlayerApp::RegisterDocTemplate() {
  AddDocTemplate(new framework::CSingleDocTemplate(
      IDR_MAINFRAME, [] { return new CTavoroMusicPlayerDoc(); }, [] { return new CMainFrame(); },
      [] { return new CTavoroMusicPlayerView(); }));
}

bool CTavoroMusicPlayerApp::InitInstance() {
  CPlayerCommandLineInfo standard;
  standard.ParseCommandLine(m_arguments);
  CSplashWindow::EnableSplash(standard.m_bShowSplash);
  // A box asked for before the window toolkit runs (a stored faceplate that cannot be used)
  // starts it, so that the user sees the box and not only the terminal.
  framework::SetBoxToolkitStarter([this] { StartGui(); });
  SetRegistryKey("Tavoro Audio");
  // A start that finds a player running hands its command line over before it reads settings
  // or faceplates: only the first instance pays for them. The launcher takes that step before
  // it loads this program; an application made otherwise takes it here.
  InstanceStart start = m_instanceStart ? std::move(*m_instanceStart) : StartInstance(SystemWords(m_arguments));
  m_instanceStart.reset();
  WM_PLAYER_COMMAND_LINE = start.message;
  for (const StartFailure& failure : start.failures) ShowMessage(failure);
  if (!start.first) return false;
  m_mutex = std::move(start.mutex);
  const CPlayerCommandLineInfo& commandLine = start.commandLine;
  m_commandLineFile = !commandLine.m_strFileName.empty();
  m_faceplates = std::make_unique<CFaceplateManager>();
  SetFaceplateManager(m_faceplates.get());
  SetFaceplateBitmaps(m_faceplates.get());
  m_faceplates->SelectStartFaceplate(GetProfileString("Settings", "V5 Default Faceplate", kDefaultFaceplate));
  // The network code's texts come from the program's strings.
  net::SetStringLoader([](uint32_t id, std::string& text) { return framework::LoadString(id, text); });
  m_vendor = ReadVendorNumber();
  // Sockets need no start-up here.
  LoadStdProfileSettings(4);
  m_settings.Load();
  // Every format the engine describes from now on follows the "Performance Tradeoff" chosen here.
  engine::CMediaFormat::UseSettings(&m_settings);
  net::MigrateResumableFiles(CAppProfile::Program());
  RegisterDocTemplate();
  m_nCmdShow = framework::SW_SHOWMAXIMIZED;
  const bool run = RunFirstInstance(commandLine.m_strFileName);
  // Whether a CD recorder can be made decides the Preferences sheet's CD Recording page; a
  // later instance, which ends at once, does not probe the drives.
  if (run) {
    // The Record Tracks page's Options opens the CD Recording page (5) for its drive.
    cdrecord::SetRecordingOptionsOpener([this](int device) { ShowPreferences(CPreferencesSheet::kCdRecordingPage, device); });
    m_cdRecorderAvailable = cdrecord::StartCdRecording([](bool enabled) {
      if (CPlayerEngine* engine = PlayerEngine()) engine->SetPlaybackEnabled(enabled ? 1 : 0);
    });
  }
  return run;
}

void CTavoroMusicPlayerApp::SetInstanceStart(InstanceStart start) {
  m_instanceStart = std::make_unique<InstanceStart>(std::move(start));
}

bool CTavoroMusicPlayerApp::RunFirstInstance(const std::string& file) {
  // The first instance opens its own file itself and writes no hand-over file: a later start
  // that raced it may have written one already, which must not be overwritten.
  m_firstInstance = true;
  StartGui();
  if (const std::optional<int> depth = framework::UndrawableScreenDepth()) {
    // Its window would stay black, and so would any box: the terminal is told.
    std::fprintf(stderr, "tavoro: the display has %d-bit colour; the player draws on %d-bit colour or more\n", *depth,
                 framework::kFewestDrawableScreenBits);
    return false;
  }
  m_organizerAfterFirstPaint = true;
  OnFileNew();
  m_organizerAfterFirstPaint = false;
  if (!m_pMainWnd) return false;
  // A logout, a shutdown or the closed terminal ends the player as its Exit does, keeping the
  // settings, the recent files and the window's place that only the exit writes.
  platform::PostEndRequestsTo(m_pMainWnd->GetSafeHwnd(), platform::WM_CLOSE);
  TraceForTests("instance first");
  // The face is painted before the file opens: opening a track and starting its sound take
  // longer than the paint, and the window is what the user waits for.
  m_pMainWnd->UpdateWindow();
  // A track's sound does not wait for the organizer either: an M3U list's import, the one open
  // that uses its catalogue, makes it first.
  if (!file.empty()) OpenDocumentFile(file);
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
    frame->CreateOrganizer();
    frame->TakeHandOvers();
  }
  // Its own broadcast reaches this instance too: a hand-over that a later start wrote before
  // this instance's window could hear it, or while it was being made, is taken now.
  if (m_mutex && !platform::PostMessage(platform::HWND_BROADCAST, WM_PLAYER_COMMAND_LINE, 0, 0))
    framework::AfxMessageBox(IDS_BROADCAST_FAILED);
  return true;
}

void CTavoroMusicPlayerApp::StartGui() {
  if (m_startGui) m_startGui();
  m_startGui = nullptr;
}

void CTavoroMusicPlayerApp::ShowMessage(const StartFailure& failure) {
  StartGui();
  framework::MessageBoxFormatted(failure.stringId, framework::MB_OK, failure.name);
}

int CTavoroMusicPlayerApp::ExitInstance() {
  framework::SetBoxToolkitStarter(nullptr);
  if (m_mutex) m_mutex->Release();
  m_mutex.reset();
  if (m_firstInstance) m_settings.Save();
  m_faceplates.reset();
  return framework::CWinApp::ExitInstance();
}

framework::CDocument* CTavoroMusicPlayerApp::OpenDocumentFile(const std::string& path) {
  framework::CDocument* document = framework::CWinApp::OpenDocumentFile(path);
  // Never file-backed: the framework would otherwise open the same path again next time.
  if (document) document->SetPathName(" ", false);
  return document;
}

void CTavoroMusicPlayerApp::AddToRecentFileList(const std::string& path) {
  for (const char* extension : {".qv1", ".vqt", ".wav", ".qsl", ".mp3"})
    if (platform::EndsWithIgnoringAsciiCase(path, extension)) {
      framework::CWinApp::AddToRecentFileList(path);
      return;
    }
}

void CTavoroMusicPlayerApp::OnFileOpen() {
  if (const std::optional<std::string> path = AskPathToOpen(IDS_OPEN_FILTER)) OpenDocumentFile(*path);
}

std::optional<std::string> CTavoroMusicPlayerApp::AskPathToOpen(uint32_t filterId, const std::string& title) {
  std::string filter;
  framework::LoadString(filterId, filter);
  framework::CFileDialog dialog(true, {}, {}, framework::OFN_HIDEREADONLY | framework::OFN_FILEMUSTEXIST, filter, m_pMainWnd);
  dialog.SetInitialFolder(GetProfileString("Settings", "lastFileOpenPath"));
  dialog.SetTitle(title);
  if (dialog.DoModal() != framework::IDOK) return std::nullopt;
  const std::string path = dialog.GetPathName();
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) WriteProfileString("Settings", "lastFileOpenPath", path.substr(0, slash));
  return path;
}

void CTavoroMusicPlayerApp::OnAppAbout() {
  CAboutDlg about(m_pMainWnd);
  about.DoModal();
}

void CTavoroMusicPlayerApp::OnPreferences() { ShowPreferences(0, -1); }

void CTavoroMusicPlayerApp::ShowPreferences(int startPage, int recorderDevice) {
  CPreferencesSheet sheet(&m_settings, startPage, m_pMainWnd, m_cdRecorderAvailable, recorderDevice);
  if (sheet.DoModal() == framework::IDOK) ApplyEditedSettings();
}

void CTavoroMusicPlayerApp::ApplyEditedSettings() {
  // Each check takes only the first changed value into the saved copy; every one is taken, or
  // a later sheet that changes a value back to its stale copy would count as no change.
  bool changed = false;
  while (m_settings.IsChanged()) changed = true;
  if (!changed) return;
  m_settings.Save();
  if (CPlayerEngine* engine = PlayerEngine()) engine->ApplySettings();
}

}  // namespace app

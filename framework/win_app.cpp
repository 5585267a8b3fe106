/*
 * Registers itself as the program's one application object and runs the program as InitInstance,
 * the message loop, then ExitInstance. Profile reads and writes map each section to a registry key
 * under the current user; reads open keys without creating them, writes create them. The
 * recent-file list lives in memory between LoadStdProfileSettings and SaveStdProfileSettings;
 * AddToRecentFileList and failed recent opens change it. The commands New, Open, Exit and the
 * recent files are routed to the document template and the main window, and the recent-file menu
 * item is rebuilt on every update.
 */
#include "framework/win_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "framework/cmd_ui.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/recent_file_name.h"
#include "framework/file_dialog.h"
#include "framework/menu.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/settings_flush.h"
#include "framework/wnd.h"
#include "platform/file_system.h"
#include "platform/qt_message_pump.h"
#include "platform/registry.h"

namespace framework {

namespace {

// Set by each constructor, so the last application made is the one returned; cleared only by the
// destructor of that same object.
CWinApp* g_app = nullptr;
constexpr char kRecentSection[] = "Recent File List";

// "Song.mp3" and "song.mp3" side by side are two files, each with its own entry.
bool SamePath(const std::string& a, const std::string& b) { return platform::NameTheSameFile(a, b); }

}  // namespace

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp(const std::string& appName) : m_pszAppName(appName) {
  g_app = this;
  FlushSettingsSoonAfterWrites(true);
  // An empty name is taken from the application title string, so profile paths always have an
  // application part.
  if (m_pszAppName.empty()) LoadString(AFX_IDS_APP_TITLE, m_pszAppName);
}

CWinApp::~CWinApp() {
  // The program is ending: its frame's destruction has no loop left to end.
  m_pMainWnd = nullptr;
  m_template.reset();
  // Windows destroyed from their own event handlers leave their widgets for the event loop to
  // delete; with no loop left to run, they go now.
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Only the current application unregisters, so destroying an older object leaves a newer one
  // reachable.
  if (g_app == this) {
    g_app = nullptr;
    FlushSettingsSoonAfterWrites(false);
  }
}

const MessageMap* CWinApp::StaticMap() {
  static const MessageMap map(CCmdTarget::StaticMap(), {
      MapCommand<CWinApp>(ID_FILE_NEW, &CWinApp::OnFileNew),
      MapCommand<CWinApp>(ID_FILE_OPEN, &CWinApp::OnFileOpen),
      MapCommand<CWinApp>(ID_APP_EXIT, &CWinApp::OnAppExit),
      MapCommandRange<CWinApp>(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile),
      MapUpdateCommandUI<CWinApp>(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu),
  });
  return &map;
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  // What only the end writes is lost when it cannot be saved: the user is told now, while the
  // program can still tell, not by the silent last write at exit.
  FlushSettingsAtEnd();
  return 0;
}

int CWinApp::Run() {
  if (!InitInstance()) {
    ExitInstance();
    return 1;
  }
  int code = platform::RunMessageLoop();
  int exitCode = ExitInstance();
  // The loop's nonzero code wins: loop 3 and ExitInstance 0 give 3; loop 0 gives whatever
  // ExitInstance returns. A failed InitInstance still runs ExitInstance, so the recent list is
  // saved, and always returns 1.
  return code ? code : exitCode;
}

void CWinApp::SetRegistryKey(const std::string& company) {
  m_pszRegistryKey = company;
  if (m_pszAppName.empty()) LoadString(AFX_IDS_APP_TITLE, m_pszAppName);
}

namespace {

std::string SectionPath(const CWinApp& app, const std::string& section) {
  std::string path = "Software\\";
  if (!app.m_pszRegistryKey.empty()) path += app.m_pszRegistryKey + "\\";
  // Registry key "Co", application "Player" and section "Settings" give
  // "Software\Co\Player\Settings"; without a registry key this is "Software\Player\Settings".
  return path + app.m_pszAppName + "\\" + section;
}

}  // namespace

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const {
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  auto value = key ? key->QueryDword(entry) : std::nullopt;
  // A missing section or entry gives the default. The DWORD is cast back, so a stored -1 reads as
  // -1.
  return value ? static_cast<int>(*value) : defaultValue;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue) const {
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  auto value = key ? key->QueryString(entry) : std::nullopt;
  return value ? *value : defaultValue;
}

bool CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  return key && key->SetDword(entry, static_cast<uint32_t>(value));
}

bool CWinApp::WriteProfileString(const std::string& section, const std::string& entry, const std::string& text) {
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  return key && key->SetString(entry, text);
}

std::optional<std::string> CWinApp::GetProfileStoredString(const std::string& section, const std::string& entry) const {
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  return key ? key->QueryStoredString(entry) : std::nullopt;
}

bool CWinApp::WriteProfileStoredString(const std::string& section, const std::string& entry, const std::string& stored) {
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, SectionPath(*this, section));
  return key && key->SetStoredString(entry, stored);
}

bool CWinApp::FlushProfile() {
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, SectionPath(*this, kRecentSection));
  // The recent-file section's key is created if needed, only to have a key to flush through.
  return key && key->Flush();
}

void CWinApp::LoadStdProfileSettings(int count) {
  // Clamped to the sixteen recent-file command ids; 0 turns the list off, so adding and saving
  // then do nothing.
  m_recentCount = std::clamp(count, 0, 16);
  m_recentFiles.clear();
  m_recentAsStored = {};
  for (int i = 1; i <= m_recentCount; ++i) {
    std::string path = m_recentAsStored.Read(*this, kRecentSection, "File" + std::to_string(i));
    // Empty entries are skipped, so gaps close: File1 "a", File2 "", File3 "b" give the list {a,
    // b}.
    if (!path.empty()) m_recentFiles.push_back(path);
  }
}

void CWinApp::SaveStdProfileSettings() {
  if (m_recentCount == 0) return;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= m_recentCount; ++i) {
    size_t index = static_cast<size_t>(i - 1);
    // Every slot up to the count is written, with empty text past the list's end, so entries left
    // from a longer list are cleared.
    entries.emplace_back("File" + std::to_string(i), index < m_recentFiles.size() ? m_recentFiles[index] : std::string());
  }
  m_recentAsStored.Write(*this, kRecentSection, entries);
  FlushProfile();
}

void CWinApp::AddToRecentFileList(const std::string& path) {
  if (m_recentCount == 0 || path.empty()) return;
  // Any entry naming the same file is dropped and the path goes first, then the list is cut to the
  // count. With count 4 and {a, b, c, d}, adding c gives {c, a, b, d}; adding e next gives {e, c,
  // a, b}.
  std::erase_if(m_recentFiles, [&](const std::string& known) { return SamePath(known, path); });
  m_recentFiles.insert(m_recentFiles.begin(), path);
  if (m_recentFiles.size() > static_cast<size_t>(m_recentCount)) m_recentFiles.resize(static_cast<size_t>(m_recentCount));
}

// Replacing a template deletes the previous one.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_template.reset(docTemplate); }

CDocument* CWinApp::OpenDocumentFile(const std::string& path) {
  return m_template ? m_template->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
  if (m_template) m_template->OpenNewDocument();
}

void CWinApp::OnFileOpen() {
  CFileDialog dialog(true, {}, {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||", m_pMainWnd);
  if (dialog.DoModal() == IDOK) OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(platform::WM_CLOSE);
}

void CWinApp::OnOpenRecentFile(UINT id) {
  // Ids past the list's end are ignored. The erase below removes every entry equal to the path's
  // exact text.
  size_t index = id - ID_FILE_MRU_FILE1;
  if (index >= m_recentFiles.size()) return;
  std::string path = m_recentFiles[index];
  // A path this run cannot reach for letters its code page lacks is not gone: it stays.
  if (!OpenDocumentFile(path) && !m_recentAsStored.Holds(path)) std::erase(m_recentFiles, path);
}

namespace {

// "&2 /music/a&b.mp3" shows as "2 /music/a&b.mp3" with 2 as the mnemonic; a long path is
// shortened for the menu.
std::string RecentItemText(size_t index, const std::string& path) {
  std::string number = std::to_string(index + 1);
  // Only the first nine items get a mnemonic: index 9 shows as "10 path".
  std::string text = index < 9 ? "&" + number : number;
  return text + ' ' + MenuTextOf(RecentFileDisplayName(path));
}

}  // namespace

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu) {
    // Asked outside a menu: the first entry's item stands for the list.
    ui->Enable(!m_recentFiles.empty());
    if (!m_recentFiles.empty()) ui->SetText(RecentItemText(0, m_recentFiles.front()));
    return;
  }
  // The list's items follow the first one; those of the last showing go before the list is laid out again.
  const auto first = static_cast<uint32_t>(ui->m_nIndex);
  while (true) {
    uint32_t id = menu->GetMenuItemID(static_cast<int>(first + 1));
    // The loop stops at an id outside FILE2..FILE16, including FILE1 itself, and stops when a
    // delete fails, so it cannot loop for ever on an item it cannot remove.
    if (id <= ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_FILE16 || !menu->DeleteMenu(first + 1, MF_BYPOSITION)) break;
  }
  std::string current = menu->GetMenuString(first, MF_BYPOSITION);
  // The placeholder is taken only once, before an entry first replaces the item's text; the "&1 "
  // prefix marks text this code wrote.
  if (m_recentPlaceholder.empty() && !current.starts_with("&1 ")) m_recentPlaceholder = current;
  if (m_recentFiles.empty()) {
    if (!m_recentPlaceholder.empty()) ui->SetText(m_recentPlaceholder);
    ui->Enable(false);
    return;
  }
  ui->SetText(RecentItemText(0, m_recentFiles.front()));
  ui->Enable(true);
  for (size_t i = 1; i < m_recentFiles.size(); ++i) {
    auto id = static_cast<uint32_t>(ID_FILE_MRU_FILE1 + i);
    // The other entries go right after the first, with ids FILE1 + i matching their list index, so
    // OnOpenRecentFile finds them again.
    menu->InsertMenu(static_cast<uint32_t>(first + i), MF_BYPOSITION | MF_STRING, id, RecentItemText(i, m_recentFiles[i]));
  }
  // Moves the index to the last inserted item: with the first item at position 3 and four files,
  // it becomes 6.
  ui->m_nIndex = static_cast<int>(first + m_recentFiles.size() - 1);
}

}  // namespace framework

#pragma once
// The application object: one per program, reached through AfxGetApp. It owns the document
// template, the main window, the profile under HKEY_CURRENT_USER\Software\<key>\<app name> and
// the recent-file list, runs the message loop and answers the application commands (new, open,
// recent files, exit).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/cmd_target.h"
#include "framework/command_ids.h"
#include "framework/stored_profile_texts.h"
#include "platform/window_types.h"

namespace framework {

class CDocTemplate;
class CDocument;
class CWnd;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const std::string& appName = std::string());
  ~CWinApp() override;
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance();
  // InitInstance, the message loop until WM_QUIT, ExitInstance; the exit code.
  virtual int Run();

  // The profile's root becomes HKEY_CURRENT_USER\Software\<company>\<app name>.
  void SetRegistryKey(const std::string& company);
  int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue = {}) const;
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
  bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& text);
  // A string entry as the profile stores it, and a write of such a text as it is
  // (framework/stored_profile_texts.h).
  std::optional<std::string> GetProfileStoredString(const std::string& section, const std::string& entry) const;
  bool WriteProfileStoredString(const std::string& section, const std::string& entry, const std::string& stored);
  // Writes the profile's file to disk now.
  bool FlushProfile();
  // Reads the recent-file list (at most count entries) from the profile.
  void LoadStdProfileSettings(int count = 4);
  void SaveStdProfileSettings();

  void AddDocTemplate(CDocTemplate* docTemplate);  // takes ownership
  CDocTemplate* GetDocTemplate() const { return m_template.get(); }
  virtual CDocument* OpenDocumentFile(const std::string& path);
  virtual void AddToRecentFileList(const std::string& path);
  const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

  // Every key press and mouse-button press in the program's windows comes here before any
  // window sees it; true swallows it.
  virtual bool PreTranslateMessage(platform::MSG*) { return false; }

  void OnFileNew();
  void OnFileOpen();
  void OnAppExit();
  void OnOpenRecentFile(UINT id);
  void OnUpdateRecentFileMenu(CCmdUI* ui);

  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = 1;  // SW_SHOWNORMAL
  std::string m_pszAppName;
  std::string m_pszRegistryKey;

 protected:
  std::unique_ptr<CDocTemplate> m_template;
  std::vector<std::string> m_recentFiles;
  StoredProfileTexts m_recentAsStored;  // the entries as read, for the save to keep their letters
  int m_recentCount = 0;
  std::string m_recentPlaceholder;  // the recent-file item's own text, shown while the list is empty
};

// The program's application object.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

}  // namespace framework

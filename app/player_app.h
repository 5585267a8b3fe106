#pragma once
// CTavoroMusicPlayerApp: the player's application object. It brings the program up in a fixed
// order, makes sure only one player runs (a later start hands its command line to the running
// player and ends), owns the player settings, filters the recent-file list and shuts down in
// order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "faceplate/faceplate_manager.h"
#include "cdrecord/demo_progress_dlg.h"
#include "foundation/player_settings.h"
#include "framework/win_app.h"

namespace platform {
class NamedMutex;
}

namespace app {

struct InstanceStart;
struct StartFailure;

class CTavoroMusicPlayerApp : public framework::CWinApp {
 public:
  explicit CTavoroMusicPlayerApp(std::vector<std::string> arguments = {});
  ~CTavoroMusicPlayerApp() override;
  const framework::MessageMap* GetMessageMap() const override;

  bool InitInstance() override;
  // The splash window takes the first press first.
  bool PreTranslateMessage(platform::MSG* message) override;
  int ExitInstance() override;
  framework::CDocument* OpenDocumentFile(const std::string& path) override;
  // Only tracks, WAV and MP3 files and track lists enter the recent-file list.
  void AddToRecentFileList(const std::string& path) override;

  CPlayerSettings* GetSettings() { return &m_settings; }
  int GetVendorNumber() const { return m_vendor; }
  bool HasCommandLineFile() const { return m_commandLineFile; }
  bool IsFirstInstance() const { return m_firstInstance; }
  // While a first start makes its window: the organizer follows the face's first paint and the
  // opening of the command line's file.
  bool MakesOrganizerAfterFirstPaint() const { return m_organizerAfterFirstPaint; }
  bool IsCdRecorderAvailable() const { return m_cdRecorderAvailable; }
  // The demo mode's timed download dialog.
  cdrecord::CDemoProgress& DemoProgress() { return m_demoProgress; }
  static std::string LoadAppTitle();

  // Steps of InitInstance that a test may run on their own: the document template, and the
  // first window (the framework's new-document command).
  void RegisterDocTemplate();

  // The single-instance step that the launcher took already; without it InitInstance takes it.
  void SetInstanceStart(InstanceStart start);

  // Makes the GUI application object (Qt's) on first need: a later start that only hands its
  // file over never pays for it.
  void SetGuiStarter(std::function<void()> starter) { m_startGui = std::move(starter); }

  void OnFileOpen();
  // The open-file dialog (the file must exist) with the filter of string filterId, starting in
  // "Settings"/"lastFileOpenPath"; the chosen path, whose folder is stored back there, or
  // nothing when cancelled.
  std::optional<std::string> AskPathToOpen(uint32_t filterId, const std::string& title = {});
  void OnAppAbout();
  void OnPreferences();
  // The modal Preferences sheet, opened on startPage; recorderDevice is for the CD Recording
  // page. OK with a changed setting saves the settings and has the engine apply them.
  void ShowPreferences(int startPage, int recorderDevice);
  // After the sheet's OK: when a setting changed, saves them and has the engine apply them.
  void ApplyEditedSettings();

 private:
  // The first instance's window and its own file; false when no window could be made.
  bool RunFirstInstance(const std::string& file);
  void StartGui();
  // The failure's message box, with the GUI started first.
  void ShowMessage(const StartFailure& failure);

  std::vector<std::string> m_arguments;
  CPlayerSettings m_settings;
  int m_vendor = 0;
  bool m_commandLineFile = false;
  bool m_firstInstance = false;
  bool m_organizerAfterFirstPaint = false;
  bool m_cdRecorderAvailable = false;
  cdrecord::CDemoProgress m_demoProgress;
  std::unique_ptr<platform::NamedMutex> m_mutex;
  // Made at start-up, before any window; the program-wide faceplate manager until exit.
  std::unique_ptr<CFaceplateManager> m_faceplates;
  std::function<void()> m_startGui;
  std::unique_ptr<InstanceStart> m_instanceStart;
};

CTavoroMusicPlayerApp* PlayerApp();

// The view the user has just chosen (Show or Hide Media) becomes the one later starts open in,
// as the General page's box does; the exit saves it with the other settings.
void KeepChosenViewMode(bool expanded);

}  // namespace app

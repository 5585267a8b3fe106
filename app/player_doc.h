#pragma once
// The player's document: it creates the player engine and the player listener, links them, and
// routes every opened path into the engine. It is never file-backed: its path name stays " ".
// It is the engine's host: the engine reaches the listener, the open path, the window title and
// the application through it.
#include <memory>
#include <string>

#include "app/engine/player_engine_host.h"
#include "framework/document.h"

namespace app {

class CPlayerListener;

class CTavoroMusicPlayerDoc : public framework::CDocument, public PlayerEngineHost {
 public:
  CTavoroMusicPlayerDoc();
  ~CTavoroMusicPlayerDoc() override;
  const framework::MessageMap* GetMessageMap() const override;

  bool OnNewDocument() override;
  // TRUE when the engine opened the path (or the track-link document's list).
  bool OnOpenDocument(const std::string& path) override;
  // The window title: the track title once one is set, else text without ".vqt" or ".qv1".
  void SetTitle(const std::string& title) override;
  void SetPathAndTitle(const std::string& title);
  std::string GetCurrentPath() const { return m_currentPath; }
  void SetCurrentPath(const std::string& path) { m_currentPath = path; }
  CPlayerListener* GetListener() const { return m_listener.get(); }
  // The engine's code of the last open (0 when it succeeded).
  int LastOpenResult() const { return m_lastOpenResult; }

  void OnSaveAs() {}
  void OnUpgradePlayer();

 private:
  // PlayerEngineHost.
  engine::CServiceBase* MediaOwner() override;
  CPlayerListener* Listener() override { return m_listener.get(); }
  bool IsListenerDownloading() override;
  void ForgetListenerDownloadOf(const engine::CMediaNode* media) override;
  std::unique_ptr<media::CSongList> BeginListDownload(media::CSongList* list) override;
  void CheckNewerVersion(engine::CMediaObject* media) override;
  void ShowMediaError(engine::CMediaObject* media, int code, const std::string& reason) override;
  void ShowWaitingErrors(engine::CMediaObject* media) override;
  void ForgetEngine(CPlayerEngine* engine) override;
  std::string CurrentPath() override { return m_currentPath; }
  void PathOpened(const std::string& path) override;
  void BlankPathName() override;
  void ShowTitle(const std::string& title) override { SetPathAndTitle(title); }
  bool HasCommandLineFile() override;
  void ShowDemoProgress() override;

  std::unique_ptr<CPlayerListener> m_listener;
  bool m_busy = false;
  std::string m_trackTitle = "0";
  std::string m_currentPath;
  int m_lastOpenResult = 0;
};

}  // namespace app

#pragma once
// The download manager's view of the player: the player engine's lists and opens, its
// listener's resume hooks, the settings' download folder and the main frame.
#include "app/downloads/download_host.h"

namespace app {

class CPlayerEngine;

class PlayerDownloadHost : public DownloadHost {
 public:
  explicit PlayerDownloadHost(CPlayerEngine* engine) : m_engine(engine) {}

  engine::CServiceBase* ResumeHooks() override;
  std::string DownloadFolder() override;
  framework::CWnd* MainWindow() override;
  bool IsListDownload() override;
  int ListEntryCount() override;
  void ClearTrackList() override;
  int RemoveEntryAndPlayNext() override;
  int PlayDownloadList(std::unique_ptr<media::CSongList> list) override;
  void CloseMedia() override;
  void Invalidate() override;
  int OpenServerTrack(const std::string& path) override;
  void AddToRecentFiles(const std::string& path) override;
  int OpenTrackListFile(const std::string& path) override;
  int OpenItem(const std::string& path) override;

 private:
  CPlayerEngine* const m_engine;
};

}  // namespace app

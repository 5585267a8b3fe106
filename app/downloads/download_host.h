#pragma once
// What the download manager asks of the player around it: the engine's track lists and opens,
// the listener's resume hooks, the settings' download folder and the main window. The player
// engine gives the real one (PlayerDownloadHost); tests give their own.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>

namespace engine {
class CServiceBase;
}
namespace framework {
class CWnd;
}
namespace media {
class CSongList;
}

namespace app {

class DownloadHost {
 public:
  virtual ~DownloadHost() = default;

  // The owner of the media objects, whose resume hooks keep the list of interrupted downloads.
  virtual engine::CServiceBase* ResumeHooks() = 0;
  // The settings' "Download Path".
  virtual std::string DownloadFolder() = 0;
  // The main window: disabled while a download shows its progress; it hears of added tracks.
  virtual framework::CWnd* MainWindow() = 0;

  // The engine's list download: whether one runs and how many entries its list holds.
  virtual bool IsListDownload() = 0;
  virtual int ListEntryCount() = 0;
  virtual void ClearTrackList() = 0;
  // 1 when the next entry of a list download started.
  virtual int RemoveEntryAndPlayNext() = 0;
  // Puts the engine into list-download mode and plays list (taken over). 0 or a code.
  virtual int PlayDownloadList(std::unique_ptr<media::CSongList> list) = 0;

  virtual void CloseMedia() = 0;
  virtual void Invalidate() = 0;
  virtual int OpenServerTrack(const std::string& path) = 0;
  virtual void AddToRecentFiles(const std::string& path) = 0;
  virtual int OpenTrackListFile(const std::string& path) = 0;
  virtual int OpenItem(const std::string& path) = 0;
};

}  // namespace app

#pragma once
// CDownloadManager: runs one download at a time on behalf of the player. It chooses the song
// file (Download File dialog), finds the target file's name and checks the free space, shows the
// modeless progress dialog, and when the download ends registers the file with the Music
// Organizer, goes on with a track-list download or ends it, keeps the list of interrupted
// downloads current through the listener's resume hooks, and offers a pending download.
//
// The media object is a server track, reached through the media-object download operations;
// the rest of the player through a DownloadHost.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CMediaNode;
class CServiceBase;
}
namespace framework {
class CWnd;
}

namespace app {

class CDownloadProgressDlg;
class DownloadHost;

class CDownloadManager {
 public:
  // Reasons a download ends with.
  static constexpr int kFinished = 0;
  static constexpr int kResumeLater = 1;
  static constexpr int kCancel = 2;

  explicit CDownloadManager(DownloadHost* host);
  ~CDownloadManager();
  CDownloadManager(const CDownloadManager&) = delete;
  CDownloadManager& operator=(const CDownloadManager&) = delete;

  // Starts downloading from media; with ask the user chooses the song file first. 1 when a
  // download started, else 0.
  int StartDownload(engine::CMediaNode* media, int ask);
  // Ends the running download: kFinished, kResumeLater or kCancel.
  void EndDownload(int reason);
  int IsDownloading() const { return m_busy ? 1 : 0; }
  // The running download's media object is going away (the player closes or quits): a download
  // that cannot be resumed is stopped and its file deleted; a session's partial file is kept.
  // The manager is idle afterwards. Also run by the destructor.
  void AbandonDownload();
  // The media object reported news of its download (its end among them): a download at 100 %
  // ends now, as the progress dialog's tick would end it.
  void OnMediaReport();

  // What the progress dialog reads of the download.
  int GetProgress();
  uint64_t GetBytesWritten();
  uint64_t GetTotal();
  // True for a download session (content type 7), which can be resumed later.
  bool IsSession();
  bool IsListDownload();
  framework::CWnd* MainWindow();

  // The media object being downloaded from, while a download runs.
  engine::CMediaNode* GetMedia() const { return m_busy ? m_media : nullptr; }
  const std::string& GetTargetPath() const { return m_target; }
  CDownloadProgressDlg* GetProgressDialog() const { return m_progress.get(); }

 private:
  // The target named from the song's title in the list folder (Song.VQT, Song1.VQT, ...);
  // none for a media object that resumes a partial file.
  void MakeNameFromSong();
  // The target the user chooses in the save dialog; false when cancelled.
  bool AskTargetFile();
  // The target for a new file: the one named from the song when it has room, else the user's
  // choice, asked until one has room; false when the user cancels.
  bool ChooseTarget(int64_t needed);
  // The partial file is the target; false when its volume lacks the room left to fill.
  bool TakePartialFile(const std::string& partial, int64_t needed);
  // Tells the user that the target could not be opened, naming it.
  void ReportUnopenedTarget(int code);
  bool CheckDiskSpace(const std::string& path, int64_t needed);
  std::string SongFileName();
  void RegisterDownloadedFile();
  // After a finished download that did not go on with a list: offers the next pending
  // download, else opens what was downloaded.
  void OfferPendingOrOpen();
  void ResetListChoice();
  // A track-list download whose entry could not begin ends as one kept for later, its list
  // unchanged.
  void EndListWithoutTarget(engine::CServiceBase* hooks);
  void RetireProgressDialog();

  DownloadHost* const m_host;
  engine::CMediaNode* m_media = nullptr;
  std::string m_target;
  std::unique_ptr<CDownloadProgressDlg> m_progress;
  // Dialogs replaced while one of their handlers still ran; deleted once it returned.
  std::vector<std::unique_ptr<CDownloadProgressDlg>> m_retired;
  bool m_busy = false;
  // Whether the running download is a session, which can be resumed later.
  bool m_resumable = false;
  bool m_askListFolder = true;
  bool m_listPromptPending = true;
  std::string m_listFolder;
};

}  // namespace app

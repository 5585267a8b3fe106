#pragma once
// CPlayerListener: the owner of every media object of the player and the sink of their reports.
// It creates the media object for a path by its extension, turns engine error codes into
// message texts, and hands every report over to the user-interface thread by posting a window
// message to the main frame; the frame calls back into the engine there.
//
// Threads: media objects report on their own threads (decoder, wave callback) or on the
// user-interface thread; those reports only post. A report names its media object by a serial
// number, never by its address: the object may be gone when the message arrives, and the
// user-interface thread looks the number up among the objects it still owns. Everything else
// runs on the user-interface thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/closed_window_keeper.h"
#include "app/dialogs/congestion_dlg.h"
#include "app/dialogs/media_by_serial.h"
#include "engine/service_base.h"
#include "platform/critical_section.h"
#include "platform/window_types.h"

class CPlayerSettings;

namespace media {
class CSongList;
}
namespace net {
class CResumeList;
}

namespace app {

class CDownloadManager;
class CPlayerEngine;

class CPlayerListener : public engine::CServiceBase, public MediaBySerial {
 public:
  CPlayerListener();
  ~CPlayerListener() override;

  int RemoveChild(engine::CMediaObject* media) override;
  // The message of a code that has one; else "Error # " and the number. 0.
  int GetErrorText(int code, char* buffer, size_t length) override;
  void SetSettings(CPlayerSettings* settings) override { m_settings = settings; }
  CPlayerSettings* GetSettings() override { return m_settings; }
  // "2/<client tag>-<version>/<system>-<major>.<minor>-<build>/<cpu>/<vendor>/0/0/0", once.
  int GetClientVersionString(const char** text) override;

  // On any thread: each posts to the notify window.
  void OnMediaStarted(engine::CMediaObject* media) override;
  void OnMediaPlaying(engine::CMediaObject* media) override;
  void OnMediaStopped(engine::CMediaObject* media, int wasPlaying) override;
  void OnError(engine::CMediaObject* media, int code) override;
  void OnStateChange(engine::CMediaObject* media, int state, int value) override;
  void OnStatusText(engine::CMediaObject* media, const std::string& text, engine::StatusKind kind) override;
  void OnServerMessage(engine::CMediaObject* media, const std::string& text) override;

  // The media factory: track player for "QV1", "VQT", "VQM", WAV player, MP3 player, and the
  // server-track player for any other extension. 0, or -4.
  int CreateMediaObject(engine::CMediaObject** media, const std::string& path) override;

  // On the user-interface thread, from the main frame's handlers of the posted reports.
  // reason: what the media object said with a refused open (TakeOpenRefusal), shown with the
  // message; empty for none.
  void HandleError(engine::CMediaObject* media, int code, const std::string& reason = {});
  void HandleStarted(engine::CMediaObject* media);
  void HandlePlaying(engine::CMediaObject* media);
  void HandleFinished(engine::CMediaObject* media);
  // A media object that stopped before its end: back to the start with the stopped look, no
  // step to a next track.
  void HandleStopped(engine::CMediaObject* media);
  void HandleStatus(platform::WPARAM state);
  // Destroys the Network Congestion dialog; nothing when none is open. The dialog itself may be
  // the caller.
  void CloseCongestionDialog();
  // The congestion dialog's Stop Playback for media.
  void StopFromCongestion(engine::CMediaNode* media);
  CCongestionDlg* GetCongestionDialog() const { return m_congestion.get(); }
  // The media object that still carries serial, or null when it is gone.
  engine::CMediaObject* FindBySerial(uintptr_t serial) override;
  // The serial of an owned media object, 0 for one the listener does not own.
  uintptr_t SerialOfMedia(engine::CMediaObject* media) { return SerialOf(media); }
  // Why the media object of serial refused to open, or what its failed sound device said, as
  // kept with its report; once, empty when it said nothing.
  std::string TakeOpenRefusal(uintptr_t serial);

  // The window the reports are posted to (the main frame).
  void SetNotifyWindow(platform::HWND window) { m_notify = window; }
  // Delivers now, out of turn, the error reports of media still waiting in that window's queue:
  // for code that must have them shown before it goes on (user-interface thread).
  void DeliverWaitingErrors(engine::CMediaObject* media);
  // Links the engine (null unlinks). The download manager works through the engine, so one
  // made for another engine goes with it.
  void SetEngine(CPlayerEngine* engine);
  CPlayerEngine* GetEngine() const { return m_engine; }
  // Whether the listener's download manager runs a download.
  int IsDownloading() const;
  // Ends the download the manager runs through media, which is about to be closed and freed.
  void AbandonDownloadOf(const engine::CMediaNode* media);
  // The manager of download sessions, made by the first one that starts; null before.
  CDownloadManager* GetDownloadManager() const { return m_downloadManager.get(); }
  // The resume list of a track-list download (player_listener_resume.cpp): 0 when a resume list
  // is active afterwards, 1 otherwise.
  int BeginListDownload(media::CSongList* list);
  // A copy of the list the download goes on from when BeginListDownload took up a list saved
  // earlier that has tracks left to fetch; else null.
  std::unique_ptr<media::CSongList> TakenUpList() const;
  int GetResumeFile(char* buffer, size_t length) override;
  int RegisterResumeFile(const std::string& path) override;
  int FindResumeFile(char* buffer, size_t length, const std::string& locator) override;
  int UpdateResumeList(const std::string& path, int finished) override;
  int SaveResumeListAs(char* path, size_t length) override;
  int SaveResumeList(const std::string& path) override;
  int FreeResumeList() override;
  net::CResumeList* GetResumeList() const { return m_resumeList.get(); }
  // The vendor number the client string reports (the application's).
  void SetVendorNumber(int vendor) { m_vendorNumber = vendor; }
  // The page of the maker's site that offers a newer player, with the client string.
  int OpenUpgradePage();
  // Offers a newer player when the media announces one (text item 81); 1 when the user chose
  // to upgrade. An obsolete player is closed afterwards. User-interface thread.
  int CheckNewerVersion(engine::CMediaObject* media);

 private:
  // Refused opens whose reasons are kept until their reports are shown, at most.
  static constexpr size_t kKeptOpenRefusals = 8;

  uintptr_t SerialOf(engine::CMediaObject* media);
  void Post(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  // Keeps what the box of media's error code adds under serial (on the thread of its report):
  // the reason a refused file gave, the name of the file that could not be opened or held no
  // audio, or what a sound device that failed while playing said.
  void KeepOpenRefusal(uintptr_t serial, engine::CMediaObject* media, int code) EXCLUDES(m_lock);
  // Seeks media to its start; with an engine, the face shows it stopped there.
  void ShowStoppedAtStart(engine::CMediaObject* media);

  // A download that ended with a network error or a refusal is ended before its message shows:
  // the manager that runs one for media ends it.
  void EndFailedDownload(engine::CMediaObject* media, int code);

  CPlayerEngine* m_engine = nullptr;
  // Present only while a track-list download runs (user-interface thread).
  std::unique_ptr<net::CResumeList> m_resumeList;
  // The resume list was taken up from a list saved earlier (BeginListDownload).
  bool m_resumeTakenUp = false;
  CPlayerSettings* m_settings = nullptr;
  std::unique_ptr<CDownloadManager> m_downloadManager;
  int m_vendorNumber = 0;
  // Whether the periodic newer-version notice is due ("Upgrade Prompt", or a week after it was
  // turned off, when it turns on again).
  bool IsUpgradeCheckDue();
  bool m_upgradeNoticeShown = false;   // offered in this run
  bool m_obsoleteNoticeShown = false;  // the player is closing for an upgrade
  // The open Network Congestion dialog, null when none is.
  std::unique_ptr<CCongestionDlg> m_congestion;
  ClosedWindowKeeper<CCongestionDlg> m_closedCongestion;
  // The texts of the error boxes open now (user-interface thread): the same failure reported
  // again while its box is up shows no second one.
  std::set<std::string> m_errorBoxesUp;
  std::atomic<platform::HWND> m_notify{nullptr};

  platform::CriticalSection m_lock;
  // The serial of every owned media object and the path it was made for, taken out before the
  // object is destroyed.
  struct OwnedMedia {
    engine::CMediaObject* object;
    uintptr_t serial;
    std::string path;
    // Its sound device failed: nothing more plays, and its stop is no end of the track.
    bool deviceFailed = false;
  };
  std::vector<OwnedMedia> m_serials GUARDED_BY(m_lock);
  uintptr_t m_nextSerial GUARDED_BY(m_lock) = 1;
  std::string m_statusText GUARDED_BY(m_lock);
  engine::StatusKind m_statusKind GUARDED_BY(m_lock) = engine::StatusKind::kBusy;
  std::vector<std::string> m_serverMessages GUARDED_BY(m_lock);
  // The reasons of refused opens by serial, taken when the report is made: the player drops the
  // object before the report is shown. The oldest go beyond a few.
  std::vector<std::pair<uintptr_t, std::string>> m_openRefusals GUARDED_BY(m_lock);
};

}  // namespace app

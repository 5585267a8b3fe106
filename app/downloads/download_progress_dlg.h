#pragma once
// The modeless "Downloading, please wait." dialog: every 500 ms it shows the percent, the rate
// and the time remaining of the manager's download, and at 100 % ends it as finished. Cancel
// ends a song-file download at once; a download session first asks "Stop Downloading?" (Resume
// Later keeps the partial file for later).
//
// Threads: the user-interface thread only. While its handlers run, the manager keeps the
// object alive (IsInHandler), though the download may end meanwhile.
#include <memory>

#include "app/downloads/download_progress_meter.h"
#include "framework/dialog.h"

namespace app {

class CDownloadManager;
class CStopDownloadDlg;

class CDownloadProgressDlg : public framework::CDialog {
 public:
  static constexpr platform::UINT kTimerId = 1;
  static constexpr platform::UINT kTimerMs = 500;

  explicit CDownloadProgressDlg(CDownloadManager* manager);
  ~CDownloadProgressDlg() override;
  const framework::MessageMap* GetMessageMap() const override;

  // Creates the dialog from its template and shows it.
  using framework::CDialog::Create;
  bool Create(framework::CWnd* parent);
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  // One tick of the timer: the figures shown, and the end at 100 %.
  void Tick();

  // The manager ended the download: the window goes (an open question is ended as Continue and
  // the window goes when it has closed); nothing more is reported.
  void Shut();
  bool IsInHandler() const { return m_handlerDepth > 0; }
  bool IsCancelled() const { return m_cancelled; }
  // The question "Stop Downloading?" while it is open, else null.
  CStopDownloadDlg* GetOpenQuestion() const { return m_question.get(); }
  DownloadProgressMeter& Meter() { return m_meter; }

 private:
  // Ends the download with reason: the window goes and the manager is told.
  void Finish(int reason);
  void EnableMainWindow();

  CDownloadManager* const m_manager;
  DownloadProgressMeter m_meter;
  std::unique_ptr<CStopDownloadDlg> m_question;
  std::string m_received;
  std::string m_remaining;
  bool m_cancelled = false;
  bool m_timerRunning = false;
  int m_handlerDepth = 0;
};

}  // namespace app

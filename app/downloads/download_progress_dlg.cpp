/*
 * Drives the modeless progress dialog: a 500 ms timer calls Tick, which reads the percent and byte
 * counts from the manager, has the meter build the text and finishes the download at 100 %. Cancel
 * ends the download at once, or for a session first asks the modal stop question. Shut and Finish
 * set m_cancelled, so later ticks and cancels do nothing. HandlerScope counts running handlers, so
 * the manager retires the object instead of deleting it under one.
 */
#include "app/downloads/download_progress_dlg.h"

#include "app/downloads/download_manager.h"
#include "app/downloads/stop_download_dlg.h"
#include "framework/control.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "framework/resource/resource_module.h"
#include "platform/clock.h"
#include "resources/download_ids.h"

namespace app {

namespace {

// Counts a handler's run, so that the manager does not delete the dialog under it.
class HandlerScope {
 public:
  explicit HandlerScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~HandlerScope() { --m_depth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  int& m_depth;
};

constexpr int kReasonFinished = 0;
constexpr int kReasonResumeLater = 1;
constexpr int kReasonCancel = 2;

}  // namespace

CDownloadProgressDlg::CDownloadProgressDlg(CDownloadManager* manager)
    : framework::CDialog(IDD_DOWNLOAD_PROGRESS, nullptr), m_manager(manager) {
  framework::LoadString(IDS_PROGRESS_RECEIVED, m_received);
  framework::LoadString(IDS_PROGRESS_TIME_REMAINING, m_remaining);
}

CDownloadProgressDlg::~CDownloadProgressDlg() {
  m_question.reset();
  // The timer is killed only when SetTimer succeeded and the window still exists; the main window
  // is enabled again in case Shut never ran.
  if (m_timerRunning && m_hWnd) KillTimer(kTimerId);
  m_timerRunning = false;
  EnableMainWindow();
  if (m_hWnd) DestroyWindow();
}

const framework::MessageMap* CDownloadProgressDlg::GetMessageMap() const {
  using D = CDownloadProgressDlg;
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<D>(platform::WM_TIMER, &D::OnTimer),
  });
  return &map;
}

bool CDownloadProgressDlg::Create(framework::CWnd* parent) {
  if (!CreateFromTemplate(parent)) return false;
  ShowWindow(framework::SW_SHOW);
  return true;
}

bool CDownloadProgressDlg::OnInitDialog() {
  framework::CProgressCtrl(GetControl(IDC_DOWNLOAD_PROGRESS_BAR)).SetRange(0, 100);
  m_meter.Start(m_manager->GetBytesWritten(), platform::TickCountMs());
  // Remembering whether the timer exists lets Shut and the destructor kill only a live one.
  m_timerRunning = SetTimer(kTimerId, kTimerMs) != 0;
  return true;
}

platform::LRESULT CDownloadProgressDlg::OnTimer(platform::WPARAM id, platform::LPARAM) {
  if (id == kTimerId) Tick();
  return 0;
}

void CDownloadProgressDlg::Tick() {
  // After Shut, a queued timer message or an OnMediaReport call does nothing.
  if (m_cancelled) return;
  HandlerScope scope(m_handlerDepth);
  const int percent = m_manager->GetProgress();
  const std::string text = m_meter.Tick(percent, m_manager->GetBytesWritten(), m_manager->GetTotal(),
                                        platform::TickCountMs(), m_received, m_remaining);
  framework::CProgressCtrl(GetControl(IDC_DOWNLOAD_PROGRESS_BAR)).SetPos(percent);
  SetDlgItemText(IDC_DOWNLOAD_PROGRESS_TEXT, text);
  if (percent < 100) return;
  if (m_question) {
    // The question is answered for the user; the next tick finishes.
    m_question->Continue();
    return;
  }
  Finish(kReasonFinished);
}

void CDownloadProgressDlg::OnCancel() {
  // A second Cancel while the question is open, or after the end, is ignored, so the nested modal
  // loop is not entered twice.
  if (m_cancelled || m_question) return;
  HandlerScope scope(m_handlerDepth);
  int reason = kReasonCancel;
  if (m_manager->IsSession()) {
    m_question = std::make_unique<CStopDownloadDlg>(this);
    std::string text;
    framework::LoadString(m_manager->IsListDownload() ? IDS_STOP_LIST_DOWNLOAD : IDS_STOP_TRACK_DOWNLOAD, text);
    m_question->SetMessage(text);
    // Timer ticks and manager reports still arrive in this nested loop, so the download may reach
    // 100 % or be shut before DoModal returns.
    const int answer = m_question->DoModal();
    m_question.reset();
    if (m_cancelled) {
      // The download ended while the question was open.
      if (m_hWnd) DestroyWindow();
      return;
    }
    // IDCANCEL keeps downloading, IDOK means Resume Later, and any other answer falls through as a
    // cancel.
    if (answer == framework::IDCANCEL) return;
    if (answer == framework::IDOK) reason = kReasonResumeLater;
  }
  Finish(reason);
}

void CDownloadProgressDlg::Finish(int reason) {
  // Shut runs first, so m_cancelled is already set when EndDownload calls Shut again, which then
  // does nothing.
  Shut();
  m_manager->EndDownload(reason);
}

void CDownloadProgressDlg::Shut() {
  if (m_cancelled) return;
  m_cancelled = true;
  if (m_timerRunning && m_hWnd) KillTimer(kTimerId);
  m_timerRunning = false;
  EnableMainWindow();
  // While the question is open the window is not destroyed under its modal loop; OnCancel destroys
  // it once DoModal returns.
  if (m_question) {
    m_question->Continue();
    return;
  }
  if (m_hWnd) DestroyWindow();
}

void CDownloadProgressDlg::EnableMainWindow() {
  // Enables the main window again, which StartDownload disabled when the download began.
  if (framework::CWnd* main = m_manager->MainWindow(); main && main->m_hWnd) main->EnableWindow(true);
}

}  // namespace app

#include "cdrecord/demo_progress_dlg.h"

#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

CDemoProgressDlg::CDemoProgressDlg(framework::CWnd* parent) : CDialog(IDD_DEMO_PROGRESS, parent) {}

const framework::MessageMap* CDemoProgressDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CDemoProgressDlg>(platform::WM_TIMER, &CDemoProgressDlg::OnTimer),
  });
  return &map;
}

bool CDemoProgressDlg::OnInitDialog() {
  framework::CProgressCtrl bar(GetDlgItem(IDC_DEMO_PROGRESS_BAR));
  bar.SetRange(0, kSteps);
  bar.SetPos(0);
  m_timerRunning = SetTimer(kStepTimer, kStepMs) != 0;
  return CDialog::OnInitDialog();
}

void CDemoProgressDlg::StopTimer() {
  if (m_timerRunning && GetSafeHwnd()) KillTimer(kStepTimer);
  m_timerRunning = false;
}

platform::LRESULT CDemoProgressDlg::OnTimer(platform::WPARAM wParam, platform::LPARAM) {
  if (wParam != kStepTimer || !m_timerRunning) return 0;
  ++s_steps;
  framework::CProgressCtrl(GetDlgItem(IDC_DEMO_PROGRESS_BAR)).SetPos(s_steps);
  // At or past the end (a count no run should leave there): the run is over.
  if (s_steps >= kSteps) {
    StopTimer();
    s_steps = 0;
    EndDialog(framework::IDOK);
  }
  return 0;
}

void CDemoProgressDlg::OnCancel() {
  StopTimer();
  EndDialog(framework::IDCANCEL);
}

}  // namespace cdrecord

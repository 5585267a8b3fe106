/*
 * Runs the demo progress dialog. OnInitDialog loads the picture, sets the bar's range to 0 to
 * kSteps and starts the step timer. Each tick advances a count shared by every dialog object; at
 * kSteps the count resets and the dialog ends with IDOK. Cancel stops the timer and ends with
 * IDCANCEL, leaving the count for the next run. The picture is drawn into an owner-drawn button.
 */
#include "cdrecord/demo_progress_dlg.h"

#include "faceplate/gdi_helpers.h"
#include "framework/button.h"
#include "framework/dc.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "framework/sys_colors.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_bitmap_ids.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

CDemoProgressDlg::CDemoProgressDlg(framework::CWnd* parent) : CDialog(IDD_DEMO_PROGRESS, parent) {}

const framework::MessageMap* CDemoProgressDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CDemoProgressDlg>(platform::WM_TIMER, &CDemoProgressDlg::OnTimer),
      framework::MapMessage<CDemoProgressDlg>(framework::WM_DRAWITEM, &CDemoProgressDlg::OnDrawItem),
  });
  return &map;
}

bool CDemoProgressDlg::OnInitDialog() {
  // Loaded only once per dialog object and kept for later runs.
  if (!m_picture) m_picture = app::LoadFaceplateBitmap(IDB_TOC_PROGRESS, nullptr);
  framework::CProgressCtrl bar(GetDlgItem(IDC_DEMO_PROGRESS_BAR));
  bar.SetRange(0, kSteps);
  bar.SetPos(0);
  // Records whether the timer started; if it did not, no tick arrives and the bar never moves.
  m_timerRunning = SetTimer(kStepTimer, kStepMs) != 0;
  return CDialog::OnInitDialog();
}

platform::LRESULT CDemoProgressDlg::OnDrawItem(platform::WPARAM wParam, platform::LPARAM lParam) {
  auto* item = reinterpret_cast<framework::LPDRAWITEMSTRUCT>(lParam);
  // Other controls, or a draw request without a device context, return 0 as unhandled.
  if (wParam != IDC_DEMO_PICTURE || !item || !item->hDC) return 0;
  // The dialog's own face around the picture.
  app::FillSolidRect(item->hDC, item->rcItem, FaceColor());
  if (m_picture) {
    // Centred in the button, whose size follows the dialog's font.
    const framework::CSize size = m_picture->GetSize();
    // Centring works from the leftover space: a 100-pixel-wide item with a 60-pixel bitmap draws
    // at left + 20.
    app::DrawBitmap(item->hDC, m_picture.get(), nullptr, item->rcItem.left + (item->rcItem.Width() - size.cx) / 2,
                    item->rcItem.top + (item->rcItem.Height() - size.cy) / 2);
  }
  return 1;
}

void CDemoProgressDlg::StopTimer() {
  // KillTimer runs only while the window still exists; the flag is cleared either way.
  if (m_timerRunning && GetSafeHwnd()) KillTimer(kStepTimer);
  m_timerRunning = false;
}

platform::LRESULT CDemoProgressDlg::OnTimer(platform::WPARAM wParam, platform::LPARAM) {
  // Ticks that arrive after the timer has stopped are ignored.
  if (wParam != kStepTimer || !m_timerRunning) return 0;
  ++s_steps;
  framework::CProgressCtrl(GetDlgItem(IDC_DEMO_PROGRESS_BAR)).SetPos(s_steps);
  // At or past the end (a count no run should leave there): the run is over.
  if (s_steps >= kSteps) {
    StopTimer();
    // The count is reset only here, so a cancelled run leaves the next run to continue from where
    // it stopped.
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

/*
 * Provides two cancellable progress dialogs and a helper that centres one window over another.
 * Cancel calls the callback given at construction, and the base OnCancel is not called, so the
 * dialog stays open until its owner closes it. Text set before the window exists is stored and put
 * on the dialog in OnInitDialog.
 */
#include "organizer/window/scan_progress_dlg.h"

#include "resources/organizer_scan_ids.h"

namespace organizer {

CScanDrivesDlg::CScanDrivesDlg(CancelRequest cancel, framework::CWnd* parent)
    : CDialog(IDD_SCAN_DRIVES, parent), m_cancel(std::move(cancel)) {}

void CScanDrivesDlg::SetMessage(const std::string& text) {
  m_message = text;
  if (GetSafeHwnd()) SetDlgItemText(IDC_SCAN_DRIVES_MESSAGE, text);
}

bool CScanDrivesDlg::OnInitDialog() {
  if (!m_message.empty()) SetDlgItemText(IDC_SCAN_DRIVES_MESSAGE, m_message);
  return CDialog::OnInitDialog();
}

void CScanDrivesDlg::OnCancel() {
  if (m_cancel) m_cancel();
}

CSearchingDlg::CSearchingDlg(CancelRequest cancel, framework::CWnd* parent)
    : CDialog(IDD_SEARCHING, parent), m_cancel(std::move(cancel)) {}

void CSearchingDlg::SetTrackName(const std::string& name) {
  m_text = "Searching for track '" + name + "'...";
  if (GetSafeHwnd()) SetDlgItemText(IDC_SEARCHING_TEXT, m_text);
}

bool CSearchingDlg::OnInitDialog() {
  SetDlgItemText(IDC_SEARCHING_TEXT, m_text);
  return CDialog::OnInitDialog();
}

void CSearchingDlg::OnCancel() {
  if (m_cancel) m_cancel();
}

// Moves the dialog so that the two centres meet, keeping its size. Example: own left and right of
// 0 and 100, other's of 200 and 400, give dx = 300 - 50 = 250, so the new left and right are 250
// and 350.
void CenterOver(framework::CWnd* dialog, framework::CWnd* over) {
  if (!dialog || !over || !over->GetSafeHwnd()) return;
  framework::CRect own, other;
  dialog->GetWindowRect(own);
  over->GetWindowRect(other);
  const int dx = (other.left + other.right) / 2 - (own.left + own.right) / 2;
  const int dy = (other.top + other.bottom) / 2 - (own.top + own.bottom) / 2;
  dialog->MoveWindow(framework::CRect{own.left + dx, own.top + dy, own.right + dx, own.bottom + dy}, true);
}

}  // namespace organizer

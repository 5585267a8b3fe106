/*
 * Asks one missing-track question. OnInitDialog shows the question icon, resets a choice that
 * should not carry over and sets the third button's caption from the caller. Each of the three
 * buttons, and Escape, goes through Choose, which records the choice, reads the text and the
 * "Apply to all items" box back, and ends the dialog.
 */
#include "organizer/window/missing_track_dlg.h"

#include "framework/control.h"
#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/standard_icons.h"
#include "resources/organizer_scan_ids.h"

namespace organizer {

CMissingTrackDlg::CMissingTrackDlg(framework::CWnd* parent) : CDialog(IDD_MISSING_TRACK, parent) {}

bool CMissingTrackDlg::OnInitDialog() {
  framework::ShowStandardIcon(GetDlgItem(IDC_MISSING_ICON), framework::IDI_QUESTION);
  // Without "Apply to all items" a choice never carries over into the next question.
  if (!m_bApplyToAll) m_nChoice = kThirdButton;
  // The caption comes from the caller, so one template serves both Abort and Ignore.
  SetDlgItemText(IDC_MISSING_ABORT, m_strThirdButton);
  return CDialog::OnInitDialog();
}

void CMissingTrackDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Text(pDX, IDC_MISSING_TEXT, m_strText);
  framework::DDX_Check(pDX, IDC_MISSING_APPLY_ALL, m_bApplyToAll);
}

bool CMissingTrackDlg::OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) {
  if (framework::HIWORD(wParam) == framework::BN_CLICKED) {
    switch (framework::LOWORD(wParam)) {
      case IDC_MISSING_REMOVE:
        Choose(kRemove, framework::IDOK);
        return true;
      case IDC_MISSING_SEARCH:
        Choose(kSearch, framework::IDOK);
        return true;
      case IDC_MISSING_ABORT:
        // Ends with IDCANCEL like Escape, so a caller that only tests for IDOK treats it as the
        // third button.
        Choose(kThirdButton, framework::IDCANCEL);
        return true;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMissingTrackDlg::OnCancel() { Choose(kThirdButton, framework::IDCANCEL); }

void CMissingTrackDlg::Choose(int choice, int result) {
  m_nChoice = choice;
  // Reads the check box into m_bApplyToAll before the dialog ends, so the caller knows whether to
  // skip the dialog next time.
  UpdateData(true);
  EndDialog(result);
}

}  // namespace organizer

/*
 * Runs the upgrade notice. OnInitDialog picks the message by form, and for the obsolete form it
 * retitles the dialog, hides the box and relabels Cancel. DoDataExchange moves the box state and
 * the message between members and controls.
 */
#include "app/dialogs/upgrade_dlg.h"

#include "framework/message_box.h"
#include "framework/data_exchange.h"
#include "framework/resource/resource_module.h"
#include "resources/player_dialog_ids.h"

namespace app {

CUpgradeDlg::CUpgradeDlg(bool obsolete, framework::CWnd* parent) : CDialog(IDD_UPGRADE, parent), m_obsolete(obsolete) {}

void CUpgradeDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Check(pDX, IDC_UPGRADE_DONT_ASK, m_dontShowAgain);
  framework::DDX_Text(pDX, IDC_UPGRADE_MESSAGE, m_message);
}

bool CUpgradeDlg::OnInitDialog() {
  // Loaded before the base init, which exchanges m_message into its control.
  framework::LoadString(m_obsolete ? IDS_UPGRADE_OBSOLETE : IDS_UPGRADE_NEWER, m_message);
  CDialog::OnInitDialog();
  if (m_obsolete) {
    std::string text;
    framework::LoadString(IDS_UPGRADE_REQUIRED_CAPTION, text);
    SetWindowText(text);
    if (framework::CWnd* box = GetDlgItem(IDC_UPGRADE_DONT_ASK)) box->ShowWindow(framework::SW_HIDE);
    framework::LoadString(IDS_UPGRADE_EXIT, text);
    SetDlgItemText(framework::IDCANCEL, text);
  }
  return true;
}

void CUpgradeDlg::OnCancel() {
  // Reads the box into m_dontShowAgain before the dialog ends, so the caller sees it after
  // Continue.
  UpdateData(true);
  EndDialog(framework::IDCANCEL);
}

}  // namespace app

/*
 * Implements the delete confirmation dialog. DoModal either answers from the profile or shows the
 * dialog, DoDataExchange moves the tick box and three text lines, and OnOK stores the tick under
 * the key before closing.
 */
#include "organizer/window/delete_confirm_dlg.h"

#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/standard_icons.h"
#include "framework/win_app.h"
#include "resources/organizer_dialog_ids.h"

namespace organizer {

namespace {

constexpr char kSection[] = "Settings";

}  // namespace

CDeleteConfirmDlg::CDeleteConfirmDlg(const std::string& key, framework::CWnd* parent)
    : CDialog(IDD_DELETE_CONFIRM, parent), m_key(key) {}

int CDeleteConfirmDlg::DoModal() {
  framework::CWinApp* app = framework::AfxGetApp();
  // Any nonzero stored value answers Yes without creating the window; with no key or no
  // application object the question is shown.
  if (!m_key.empty() && app && app->GetProfileInt(kSection, m_key, 0) != 0) return framework::IDOK;
  // The box starts unticked at each showing, whatever an earlier showing left.
  m_bDontAsk = 0;
  return CDialog::DoModal();
}

bool CDeleteConfirmDlg::OnInitDialog() {
  if (!m_strCaption.empty()) SetWindowText(m_strCaption);
  framework::ShowStandardIcon(GetDlgItem(IDC_DELETE_ICON), framework::IDI_QUESTION);
  return CDialog::OnInitDialog();
}

void CDeleteConfirmDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Check(pDX, IDC_DELETE_DONT_ASK, m_bDontAsk);
  framework::DDX_Text(pDX, IDC_DELETE_MIDDLE, m_strMiddleLine);
  framework::DDX_Text(pDX, IDC_DELETE_TOP, m_strTopLine);
  framework::DDX_Text(pDX, IDC_DELETE_BOTTOM, m_strBottomLine);
}

void CDeleteConfirmDlg::OnOK() {
  if (!UpdateData(true)) return;
  framework::CWinApp* app = framework::AfxGetApp();
  // Only a Yes reaches this write, and an unticked box stores 0.
  if (!m_key.empty() && app) app->WriteProfileInt(kSection, m_key, m_bDontAsk ? 1 : 0);
  EndDialog(framework::IDOK);
}

void CDeleteConfirmDlg::OnCancel() {
  // The box is read so the caller sees it, but a No is never remembered.
  UpdateData(true);
  EndDialog(framework::IDCANCEL);
}

}  // namespace organizer

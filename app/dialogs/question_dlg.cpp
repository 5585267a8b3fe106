/*
 * Shows m_strQuestion in the text control through data exchange. On init it sets a non-empty
 * caption and the standard question icon before running the base dialog's init.
 */
#include "app/dialogs/question_dlg.h"

#include "framework/data_exchange.h"
#include "framework/standard_icons.h"
#include "resources/shared_dialog_ids.h"

CQuestionDlg::CQuestionDlg(framework::CWnd* parent) : CDialog(IDD_QUESTION, parent) {}

void CQuestionDlg::DoDataExchange(framework::CDataExchange* pDX) { framework::DDX_Text(pDX, IDC_QUESTION_TEXT, m_strQuestion); }

bool CQuestionDlg::OnInitDialog() {
  if (!m_strCaption.empty()) SetWindowText(m_strCaption);
  framework::ShowStandardIcon(GetDlgItem(IDC_QUESTION_ICON), framework::IDI_QUESTION);
  return CDialog::OnInitDialog();
}

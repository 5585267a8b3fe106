/*
 * Asks for a track list's name. DoDataExchange moves the edit text into m_strName and caps it at
 * kTrackListNameMax, and OnOK closes only when that succeeds and the name is not empty.
 */
#include "organizer/window/track_list_name_dlg.h"

#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "resources/organizer_dialog_ids.h"

namespace organizer {

CTrackListNameDlg::CTrackListNameDlg(framework::CWnd* parent) : CDialog(IDD_TRACK_LIST_NAME, parent) {}

void CTrackListNameDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Text(pDX, IDC_TRACK_LIST_NAME, m_strName);
  framework::DDV_MaxChars(pDX, m_strName, kTrackListNameMax);
}

void CTrackListNameDlg::OnOK() {
  if (!UpdateData(true)) return;
  // A blank name keeps the dialog open with a warning.
  if (m_strName.empty()) {
    framework::AfxMessageBox(IDS_TRACK_LIST_NAME_BLANK, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(framework::IDOK);
}

}  // namespace organizer

/*
 * Only Cancel Download is mapped here, ending with its control id; Resume Later and Continue end
 * through the base dialog's IDOK and IDCANCEL.
 */
#include "app/downloads/stop_download_dlg.h"

#include "framework/message_box.h"
#include "resources/download_ids.h"

namespace app {

CStopDownloadDlg::CStopDownloadDlg(framework::CWnd* parent) : framework::CDialog(IDD_STOP_DOWNLOAD, parent) {}

const framework::MessageMap* CStopDownloadDlg::GetMessageMap() const {
  using D = CStopDownloadDlg;
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapCommand<D>(IDC_CANCEL_DOWNLOAD, &D::OnCancelDownload),
  });
  return &map;
}

bool CStopDownloadDlg::OnInitDialog() {
  // SetMessage must come before DoModal: an unset message replaces the template's text with an
  // empty one.
  SetDlgItemText(IDC_STOP_DOWNLOAD_MESSAGE, m_message);
  return true;
}

void CStopDownloadDlg::OnCancelDownload() { EndDialog(IDC_CANCEL_DOWNLOAD); }

}  // namespace app

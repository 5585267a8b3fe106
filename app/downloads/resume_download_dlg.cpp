/*
 * A modal question whose result is the button chosen: Resume Later and Cancel Download end it with
 * their own control ids, and Resume Now falls to the base dialog's IDOK. OnInitDialog fills in the
 * message before it shows.
 */
#include "app/downloads/resume_download_dlg.h"

#include <string>

#include "framework/resource/resource_module.h"
#include "resources/download_ids.h"

namespace app {

CResumeDownloadDlg::CResumeDownloadDlg(unsigned stringId, framework::CWnd* parent)
    : framework::CDialog(IDD_RESUME_DOWNLOAD, parent), m_stringId(stringId) {}

const framework::MessageMap* CResumeDownloadDlg::GetMessageMap() const {
  using D = CResumeDownloadDlg;
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapCommand<D>(IDC_RESUME_LATER, &D::OnResumeLater),
      framework::MapCommand<D>(IDC_CANCEL_DOWNLOAD, &D::OnCancelDownload),
  });
  return &map;
}

bool CResumeDownloadDlg::OnInitDialog() {
  std::string text;
  // An id of 0, or a string that does not load, leaves the template's own text in place.
  if (m_stringId != 0 && framework::LoadString(m_stringId, text)) SetDlgItemText(IDC_RESUME_DOWNLOAD_MESSAGE, text);
  return true;
}

void CResumeDownloadDlg::OnResumeLater() { EndDialog(IDC_RESUME_LATER); }
void CResumeDownloadDlg::OnCancelDownload() { EndDialog(IDC_CANCEL_DOWNLOAD); }

}  // namespace app

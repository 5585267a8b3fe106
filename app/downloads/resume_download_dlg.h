#pragma once
// "Resume Download?": Resume Now (IDOK), Resume Later or Cancel Download, over a message from
// the string table (the template's own text when the id is 0).
#include "framework/dialog.h"

namespace app {

class CResumeDownloadDlg : public framework::CDialog {
 public:
  CResumeDownloadDlg(unsigned stringId, framework::CWnd* parent);
  const framework::MessageMap* GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnResumeLater();
  void OnCancelDownload();

 private:
  unsigned m_stringId;
};

}  // namespace app

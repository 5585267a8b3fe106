#pragma once
// "Stop Downloading?": Resume Later (IDOK), Continue (IDCANCEL) or Cancel Download.
#include <string>

#include "framework/dialog.h"
#include "framework/message_box.h"

namespace app {

class CStopDownloadDlg : public framework::CDialog {
 public:
  explicit CStopDownloadDlg(framework::CWnd* parent);
  const framework::MessageMap* GetMessageMap() const override;

  // The question, shown when the dialog opens.
  void SetMessage(const std::string& text) { m_message = text; }
  // Ends the question as if the user chose Continue (the download finished meanwhile).
  void Continue() { EndDialog(framework::IDCANCEL); }
  bool OnInitDialog() override;
  void OnCancelDownload();

 private:
  std::string m_message;
};

}  // namespace app

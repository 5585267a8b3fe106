#pragma once
// "Download Faceplate?" (dialog 537): Yes ends with IDOK, No with IDCANCEL. Either way, a ticked
// "&Disable Faceplate Downloading" writes 0 as "Prompt Faceplate download" to the profile; the
// caller reads DownloadingDisabled to tell the settings object too, which would otherwise write
// its own value back at exit.
#include "framework/dialog.h"

namespace app {

class CFaceplatePromptDlg : public framework::CDialog {
 public:
  explicit CFaceplatePromptDlg(framework::CWnd* parent = nullptr);

  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  bool DownloadingDisabled() const { return m_disable != 0; }

 private:
  // Reads the box and stores the choice, then ends with result.
  void End(int result);

  int m_disable = 0;
};

}  // namespace app

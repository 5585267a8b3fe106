#pragma once
// The upgrade notice (dialog 534): "&Upgrade Now" ends with IDOK, "&Continue" with IDCANCEL.
// The obsolete-player form insists: its caption says so, it has no "Don't show me this dialog
// again." box and its second button reads "&Exit". The caller reads the box after the dialog.
#include <string>

#include "framework/dialog.h"

namespace app {

class CUpgradeDlg : public framework::CDialog {
 public:
  CUpgradeDlg(bool obsolete, framework::CWnd* parent);

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  // Continue (or Exit) keeps the box's state, then ends with IDCANCEL.
  void OnCancel() override;

  int m_dontShowAgain = 0;

 private:
  bool m_obsolete;
  std::string m_message;
};

}  // namespace app

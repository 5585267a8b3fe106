#pragma once
// "Enter Unique Name For Track List": the caller proposes a name, runs the dialog and reads the
// name back. Save refuses an empty name (a name of blanks is a name) and one longer than the
// list name's 39 characters, keeping the dialog open.
#include <string>

#include "framework/dialog.h"

namespace organizer {

inline constexpr int kTrackListNameMax = 39;

class CTrackListNameDlg : public framework::CDialog {
 public:
  explicit CTrackListNameDlg(framework::CWnd* parent = nullptr);

  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;

  std::string m_strName;
};

}  // namespace organizer

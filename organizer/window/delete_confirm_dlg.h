#pragma once
// "Delete Confirmation": a Yes/No question over three lines of the caller's text with a "Don't
// ask me this again" box. With a key, the answer can be remembered in the profile value
// "Settings"/<key>: once remembered, DoModal answers Yes without asking. Only Yes remembers:
// ticking the box and pressing No answers No and remembers nothing, so a No never turns into
// a silent Yes later.
#include <string>

#include "framework/dialog.h"

namespace organizer {

class CDeleteConfirmDlg : public framework::CDialog {
 public:
  // The keys the organizer remembers its answers under.
  static constexpr char kRemovePoolTracksKey[] = "TrkPoolRemove";
  static constexpr char kDeleteTrackFilesKey[] = "TrkPoolDelAsk";
  static constexpr char kDeleteTrackListsKey[] = "TrkListDelAsk";

  // key: the profile value name under "Settings"; empty: never remembered.
  explicit CDeleteConfirmDlg(const std::string& key, framework::CWnd* parent = nullptr);

  // IDOK at once when the answer is remembered; else the dialog's answer, IDOK or IDCANCEL.
  int DoModal() override;
  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  int m_bDontAsk = 0;
  std::string m_strTopLine;
  std::string m_strMiddleLine;
  std::string m_strBottomLine;
  std::string m_strCaption;  // empty keeps the template's

 private:
  std::string m_key;
};

}  // namespace organizer

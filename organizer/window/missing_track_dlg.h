#pragma once
// "Missing Track Error": tells the user that a track could not be found and asks what to do:
// Remove, Search... or the third button (Abort for an import, Ignore for the organizer's own
// lists). One dialog object serves a whole import or a whole fill: with "Apply to all items"
// ticked, the caller stops showing it and applies the last choice to every further missing
// track.
#include <string>

#include "framework/dialog.h"

namespace organizer {

class CMissingTrackDlg : public framework::CDialog {
 public:
  enum Choice : int { kRemove = 0, kSearch = 1, kThirdButton = 2 };

  explicit CMissingTrackDlg(framework::CWnd* parent = nullptr);

  // IDOK for Remove and Search..., IDCANCEL for the third button and for Escape; m_nChoice
  // says which.
  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnCancel() override;

  std::string m_strText;          // what is missing, shown between "The track" and "could not be found."
  int m_bApplyToAll = 0;          // "Apply to all items"
  int m_nChoice = kThirdButton;   // the last button pressed
  std::string m_strThirdButton = "Abort";

 protected:
  bool OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) override;

 private:
  void Choose(int choice, int result);
};

}  // namespace organizer

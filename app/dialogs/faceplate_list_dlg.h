#pragma once
// "Available Faceplates" (dialog 535): the plain face and every installed faceplate by its
// display name; the list's line is the frame's faceplate number. OK chooses the selected line
// and closes; a double press chooses and keeps the dialog open; OK without a line does nothing.
#include <functional>
#include <vector>

#include "app/faceplate_menu.h"
#include "framework/dialog.h"

namespace app {

class CFaceplateListDlg : public framework::CDialog {
 public:
  explicit CFaceplateListDlg(framework::CWnd* parent = nullptr);

  // Copies the list (its first entry stands for the plain face) and keeps whom to tell; the line
  // of the faceplate in use (current) is selected when the dialog opens.
  void SetFaceplates(const std::vector<FaceplateMenuEntry>& list, std::function<void(int index)> choose, int current = -1);

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

  std::vector<FaceplateMenuEntry> m_list;
  std::function<void(int)> m_choose;
  int m_current = -1;
};

}  // namespace app

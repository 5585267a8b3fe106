/*
 * Fills the faceplate list box from the copy that SetFaceplates keeps and reports the chosen line
 * through the stored callback. SetFaceplates must run before the dialog opens, because
 * OnInitDialog reads that copy.
 */
#include "app/dialogs/faceplate_list_dlg.h"

#include "framework/list_box.h"
#include "framework/message_box.h"
#include "resources/player_dialog_ids.h"

namespace app {

namespace {

constexpr char kPlainFace[] = "Plain";

}  // namespace

CFaceplateListDlg::CFaceplateListDlg(framework::CWnd* parent) : CDialog(IDD_FACEPLATE_LIST, parent) {}

void CFaceplateListDlg::SetFaceplates(const std::vector<FaceplateMenuEntry>& list, std::function<void(int)> choose, int current) {
  m_list = list;
  m_choose = std::move(choose);
  m_current = current;
}

bool CFaceplateListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  framework::CListBox names(GetControl(IDC_FACEPLATE_NAMES));
  names.ResetContent();
  names.AddString(kPlainFace);
  for (size_t i = 1; i < m_list.size(); ++i) names.AddString(m_list[i].display);
  // An out-of-range current, such as the default -1, leaves no line selected.
  if (m_current >= 0 && m_current < static_cast<int>(m_list.size())) names.SetCurSel(m_current);
  return true;
}

bool CFaceplateListDlg::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  if (framework::LOWORD(wParam) == IDC_FACEPLATE_NAMES && framework::HIWORD(wParam) == framework::LBN_DBLCLK) {
    const int line = framework::CListBox(GetControl(IDC_FACEPLATE_NAMES)).GetCurSel();
    // Reports without EndDialog, so the dialog stays open after a double press; a double press
    // with nothing selected (line -1) is ignored.
    if (line >= 0 && m_choose) m_choose(line);
    return true;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFaceplateListDlg::OnOK() {
  const int line = framework::CListBox(GetControl(IDC_FACEPLATE_NAMES)).GetCurSel();
  if (line < 0) return;
  if (m_choose) m_choose(line);
  EndDialog(framework::IDOK);
}

}  // namespace app

/*
 * Both buttons go through End, so the checkbox is read and, when ticked, saved to the profile
 * whichever way the dialog closes.
 */
#include "app/dialogs/faceplate_prompt_dlg.h"

#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "resources/player_dialog_ids.h"

namespace app {

CFaceplatePromptDlg::CFaceplatePromptDlg(framework::CWnd* parent) : CDialog(IDD_FACEPLATE_PROMPT, parent) {}

void CFaceplatePromptDlg::DoDataExchange(framework::CDataExchange* pDX) {
  framework::DDX_Check(pDX, IDC_FACEPLATE_DISABLE, m_disable);
}

void CFaceplatePromptDlg::OnOK() { End(framework::IDOK); }

void CFaceplatePromptDlg::OnCancel() { End(framework::IDCANCEL); }

void CFaceplatePromptDlg::End(int result) {
  // Must come first: it copies the box's state into m_disable, which otherwise keeps its initial
  // 0, and then nothing would be written.
  UpdateData(true);
  if (m_disable) CAppProfile::Program().WriteProfileInt(kSettingsSection, kPromptFaceplateDownload, 0);
  EndDialog(result);
}

}  // namespace app

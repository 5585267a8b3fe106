/*
 * Each time the page is shown, it ticks the boxes whose file types already open with the player.
 * On OK it first runs the base class, then registers the types of each ticked box with the running
 * program and names any that failed. Link types that were already the player's are not registered
 * again.
 */
#include "app/preferences/file_assoc_pref.h"

#include "framework/message_box.h"
#include "platform/file_system.h"
#include "resources/preferences_ids.h"
#include "setuphelper/browser_probe.h"
#include "setuphelper/file_types.h"
#include "setuphelper/type_sets.h"

namespace app {

CFileAssocPref::CFileAssocPref() : CPreferencePage(IDD_FILE_ASSOC_PREF) {}

const framework::MessageMap* CFileAssocPref::GetMessageMap() const {
  static const framework::MessageMap map(CPreferencePage::StaticMap(), {});
  return &map;
}

bool CFileAssocPref::OnSetActive() {
  // Only ever ticks: a box the user ticked stays ticked when the page is shown again.
  if (setuphelper::IsMp3TypeOurs()) CheckDlgButton(IDC_TYPE_MP3, 1);
  // The tracks box covers two types and is ticked only when both already belong to the player.
  if (setuphelper::IsTrackTypeOurs() && setuphelper::IsQv1TypeOurs()) CheckDlgButton(IDC_TYPE_TRACKS, 1);
  // Remembered so that OnOK neither registers link types that were already the player's nor asks
  // for a browser restart.
  m_linkTypesOurs = setuphelper::IsVoucherTypeOurs();
  if (m_linkTypesOurs) CheckDlgButton(IDC_TYPE_LINKS, 1);
  return CPreferencePage::OnSetActive();
}

void CFileAssocPref::Report(bool registered, unsigned box) {
  // The message names the failed type by the box's own caption.
  if (!registered) framework::MessageBoxFormatted(IDS_FILE_TYPE_FAILED, framework::MB_OK | framework::MB_ICONEXCLAMATION, GetDlgItemText(box));
}

void CFileAssocPref::OnOK() {
  CPreferencePage::OnOK();
  // Every registration points the types at the file of the running program.
  const std::string program = platform::GetProgramFile();
  if (IsDlgButtonChecked(IDC_TYPE_MP3)) Report(setuphelper::RegisterMp3Types(program), IDC_TYPE_MP3);
  if (IsDlgButtonChecked(IDC_TYPE_TRACKS)) Report(setuphelper::RegisterTrackFileTypes(program), IDC_TYPE_TRACKS);
  if (IsDlgButtonChecked(IDC_TYPE_LINKS) && !m_linkTypesOurs) {
    const bool registered = setuphelper::RegisterLinkTypes(program);
    Report(registered, IDC_TYPE_LINKS);
    // A running browser keeps the viewers it read at its start.
    if (registered && setuphelper::CheckBrowserRunning() == 1) framework::AfxMessageBox(IDS_RESTART_BROWSER);
  }
}

}  // namespace app
